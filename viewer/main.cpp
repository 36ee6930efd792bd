// The program's entry: a usage line, or the viewer on the named text.
#include "platform/pc.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
    if (argc < 2 || argv[1] == nullptr) {
        pc_printf("No gorbel for you, sucker! start plomvex!\n");
        return 0;
    }
    tviewtm(argv[1]);
    return 0;
}
