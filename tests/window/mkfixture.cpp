// Writes the window test's fixture into a folder: the pointer and
// background pictures the unit tests use (tests/support/fixtures.h) and a small
// article of three pages with coloured lines.
//   mkfixture DIR
#include <cstdio>
#include <string>

#include "tests/support/fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkfixture DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    if (!fixtures::write_pictures(dir)) {
        std::fprintf(stderr, "mkfixture: cannot write pictures in %s\n", dir.c_str());
        return 1;
    }
    FILE* f = std::fopen((dir + "/article.txt").c_str(), "wb");
    if (!f) return 1;
    for (int i = 1; i <= 60; ++i)
        std::fprintf(f, "^%cLine %d of the window article: ^%cpage %d, colours and text.\r\n", '0' + i % 6, i,
                     '0' + (i + 3) % 6, (i - 1) / 25 + 1);
    std::fclose(f);
    return 0;
}
