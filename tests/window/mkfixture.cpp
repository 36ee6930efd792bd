// Writes the window test's fixture into a folder: the pointer and
// background pictures the unit tests use (tests/support.cpp) and a small
// article of three pages with coloured lines.
//   mkfixture DIR
#include <cstdio>
#include <string>
#include <vector>

#include "tools/pcx_write.h"

namespace {

std::vector<uint8_t> palette() {
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 256; ++i) {
        p[3 * i] = static_cast<uint8_t>((i / 4) * 4);
        p[3 * i + 1] = static_cast<uint8_t>(((i * 3) / 4 % 64) * 4);
        p[3 * i + 2] = static_cast<uint8_t>((63 - i / 4) * 4);
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkfixture DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    pcx::Image pointer{10, 20, std::vector<uint8_t>(200, 0), palette()};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            if (x <= y / 2) pointer.pixels[y * 10 + x] = (x == 0 || x == y / 2) ? 7 : 15;
    pcx::Image back{640, 480, std::vector<uint8_t>(640 * 480, 1), palette()};
    for (int i = 400 * 640; i < 480 * 640; ++i) back.pixels[i] = 9;
    if (!pcx::write_file(dir + "/plomvex3.vxg", pointer) || !pcx::write_file(dir + "/plomvex4.vxg", back)) {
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
