// tvmag's command line: the command, then its own arguments.
#include "tvmag/tvmag.h"

#include <iostream>

namespace tvmag {

int tvmag_main(int argc, char** argv) {
    const char* usage =
        "usage: tvmag check [--drive DIR] ARTICLE...\n"
        "       tvmag pages [--drive DIR] [--lang CODE] ARTICLE -o OUTDIR\n"
        "       tvmag text [--box] ARTICLE\n"
        "       tvmag convert --to cp437|utf-8 IN OUT\n"
        "       tvmag site ISSUE_DIR -o SITE_DIR [--title TEXT] [--lang CODE] [-j N] [--web DIR]\n";
    if (argc < 2) {
        std::cerr << usage;
        return 2;
    }
    std::string cmd = argv[1];
    Args args(argv + 2, argv + argc);
    if (cmd == "check") return check_main(args, std::cout, std::cerr);
    if (cmd == "pages") return pages_main(args, std::cout, std::cerr);
    if (cmd == "text") return text_main(args, std::cout, std::cerr);
    if (cmd == "convert") return convert_main(args, std::cout, std::cerr);
    if (cmd == "site") return site_main(args, std::cout, std::cerr);
    if (cmd == "--help" || cmd == "-h") {
        std::cout << usage;
        return 0;
    }
    std::cerr << "tvmag: unknown command '" << cmd << "'\n" << usage;
    return 2;
}

}  // namespace tvmag
