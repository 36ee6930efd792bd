// tvmag's command line: the command table, then each command with its own
// arguments.
#include "tvmag/tvmag.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>

#include "tviewtm_version.h"
#include "tvmag/markup_help.h"

namespace tvmag {

namespace {

// Each command's options, matched by parse_args against an argument's exact name; an entry with a
// second field takes a value, one without is a flag.
const Option kCheckOptions[] = {{"--drive", "DIR"}};
const Option kPagesOptions[] = {{"--drive", "DIR"}, {"--force"}, {"--lang", "CODE"}, {"-o", "OUTDIR"}};
const Option kTextOptions[] = {{"--box"}, {"--force"}};
// --expand-tabs is the only optional-value option: a bare --expand-tabs gives "" and leaves the
// next argument as an operand, so N comes only as --expand-tabs=N.
const Option kConvertOptions[] = {
    {"--to", "cp437|utf-8"}, {"--translit"}, {"--replace", "CHAR=TEXT"}, {"--expand-tabs", "N", true}};
const Option kSiteOptions[] = {{"-o", "SITE_DIR"}, {"--title", "TEXT"}, {"--lang", "CODE"}, {"-j", "N"}, {"--web", "DIR"}};
const Option kColoursOptions[] = {{"--drive", "DIR"}, {"--png", "FILE"}};

// The order here is the order overview lists the commands in. Every usage text must begin with
// "usage: " because overview cuts those seven characters off its first line. help's null run is
// how tvmag_main recognises it.
const Command kCommands[] = {
    {"check",
     "usage: tvmag check [--drive DIR] ARTICLE...\n"
     "What the viewer will do with each article and with the issue's pictures,\n"
     "as FILE:LINE:COLUMN: error|warning|note: message (columns count characters).\n"
     "  --drive DIR   the viewer's current directory, where plomvex3.vxg and\n"
     "                plomvex4.vxg are (default: the current directory)\n"
     "Exit status: 0 without errors, 1 with errors, 2 for bad usage or an\n"
     "unreadable article.\n",
     check_main, kCheckOptions},
    {"pages",
     "usage: tvmag pages [--drive DIR] [--force] [--lang CODE] ARTICLE -o OUTDIR\n"
     "Every page of the article as the viewer shows it: page-01.png, ... and\n"
     "index.html with each page's picture beside its text.\n"
     "  --drive DIR   where plomvex3.vxg and plomvex4.vxg are (default: .)\n"
     "  --force       go on although the article or a picture has errors\n"
     "  --lang CODE   the language of the article's text (like de)\n"
     "  -o OUTDIR     the folder to write; page files of an earlier run that\n"
     "                this one does not write are removed\n",
     pages_main, kPagesOptions},
    {"text",
     "usage: tvmag text [--box] [--force] ARTICLE\n"
     "The article as its printout prints it, as UTF-8 text.\n"
     "  --box         with the printout's comment box and its blank line\n"
     "  --force       go on although the article has errors\n",
     text_main, kTextOptions},
    {"convert",
     "usage: tvmag convert [--to cp437|utf-8] [--translit] [--replace CHAR=TEXT]... [--expand-tabs[=N]] IN OUT\n"
     "Converts an article between code page 437 and UTF-8; OUT is written whole\n"
     "or not at all.\n"
     "  --to cp437|utf-8   the encoding of OUT (without it, IN is code page 437\n"
     "                     and stays so)\n"
     "  --translit         characters without a code page 437 form become their\n"
     "                     usual ASCII stand-ins, each named in a note\n"
     "  --replace CHAR=TEXT  TEXT for every CHAR (with --to cp437; again for\n"
     "                     more characters), for one without a stand-in too\n"
     "  --expand-tabs[=N]  tabs become blanks up to the next multiple of N\n"
     "                     columns as the screen counts them (default 8)\n",
     convert_main, kConvertOptions},
    {"site",
     "usage: tvmag site ISSUE_DIR -o SITE_DIR [--title TEXT] [--lang CODE] [-j N] [--web DIR]\n"
     "The issue in ISSUE_DIR (the two pictures and the articles: those in\n"
     "contents.txt, else every *.txt) as a static web site: a table of contents,\n"
     "each article live in the viewer's web page, its pages as pictures and text,\n"
     "its printout as PDF and text. Every article is checked first; SITE_DIR is\n"
     "replaced whole, and only when complete.\n"
     "  --title TEXT  the issue's title (default: the folder's name)\n"
     "  --lang CODE   the language of the articles (like de)\n"
     "  -j N          articles at a time (default: the number of cores)\n"
     "  --web DIR     the viewer's web page (default: the installed one, or the build's)\n"
     "Exit status: 0 published, 1 an article has errors or a run failed, 2 bad usage.\n",
     site_main, kSiteOptions},
    {"colours",
     "usage: tvmag colours [--drive DIR] [--png FILE]\n"
     "Every markup code with the colour it selects in the issue's background\n"
     "picture: colour swatches on a terminal, palette entries and RGB otherwise.\n"
     "  --drive DIR   where plomvex4.vxg is (default: .)\n"
     "  --png FILE    draw the chart as a picture instead\n",
     colours_main, kColoursOptions},
    {"help",
     "usage: tvmag help [COMMAND|markup]\n"
     "The usage and options of a command, the list of commands, or the\n"
     "viewer's colour markup with examples (markup).\n",
     nullptr, {}},
};

// Builds the general synopsis from the first line of each command's usage, so the two never
// disagree.
std::string overview() {
    std::string s = "usage: tvmag COMMAND [ARGS...]\n";
    for (const Command& c : kCommands) {
        // The text up to the first newline, or all of it when there is none.
        std::string first(c.usage, std::find(c.usage, c.usage + std::char_traits<char>::length(c.usage), '\n'));
        // Dropping "usage: " and indenting by seven blanks lines each synopsis up under "usage:
        // tvmag COMMAND", e.g. "       tvmag text [--box] [--force] ARTICLE".
        s += "       " + first.substr(7) + "\n";
    }
    s += "       tvmag --version\n"
         "`tvmag help COMMAND` or `tvmag COMMAND --help` tells more.\n";
    return s;
}

}  // namespace

// Exact, case-sensitive match against the table; nullptr for any other name.
const Command* find_command(const std::string& name) {
    for (const Command& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

std::string shell_quote(const std::string& s) {
    // The empty string never counts as plain, so it comes back as ''.
    bool plain = !s.empty();
    // Plain only when every byte is a letter, digit or one of the listed punctuation marks; a
    // blank, quote or non-ASCII byte forces quoting.
    for (unsigned char c : s) plain = plain && (std::isalnum(c) || std::strchr("_-./+,:@%=", c) != nullptr);
    if (plain) return s;
    std::string q = "'";
    // Each single quote becomes '\'' (close, escaped quote, reopen), so it's comes out as
    // 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// An unknown command name falls back to the general overview instead of a usage text.
int bad_usage(const std::string& command, std::ostream& err, const std::string& why) {
    const Command* c = find_command(command);
    if (!why.empty()) err << "tvmag " << command << ": " << why << "\n";
    err << (c ? c->usage : overview());
    return 2;
}

// Expects `command` to be a table name, as its options are looked up without a check.
bool parse_args(const std::string& command, const Args& args, Parsed& out, std::ostream& err) {
    const Command* c = find_command(command);
    // Cleared first, so nothing from an earlier parse survives.
    out = Parsed{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Everything after "--" is an operand, even words that begin with a dash.
        if (a == "--") {
            out.operands.insert(out.operands.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        }
        // A lone "-" and any word not starting with '-' are operands.
        if (a.size() < 2 || a[0] != '-') {
            out.operands.push_back(a);
            continue;
        }
        // Only long options may carry "=VALUE": "--expand-tabs=4" gives eq 13, name
        // "--expand-tabs" and value "4"; "-o=x" keeps its '=' in the name and is then unknown.
        const size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const std::string name = a.substr(0, eq);
        const Option* o = nullptr;
        for (const Option& x : c->options)
            if (name == x.name) o = &x;
        if (o == nullptr) {
            bad_usage(command, err, "unknown option " + name);
            return false;
        }
        // A flag written with "=" is refused rather than its value dropped.
        if (o->arg == nullptr && eq != std::string::npos) {
            bad_usage(command, err, name + " takes no value");
            return false;
        }
        // An inline value is taken as written, so "--drive=" sets an empty directory.
        if (eq != std::string::npos) {
            // The map keeps the last value of a repeated option; `given` keeps every occurrence in
            // order, which is what repeated options such as --replace need.
            out.options[name] = a.substr(eq + 1);
            out.given.emplace_back(name, a.substr(eq + 1));
        } else if (o->arg == nullptr || o->optional) {
            out.options[name] = "";
            out.given.emplace_back(name, "");
        } else if (i + 1 < args.size()) {
            out.options[name] = args[++i];
            out.given.emplace_back(name, args[i]);
        } else {
            bad_usage(command, err, name + " needs its " + o->arg);
            return false;
        }
    }
    return true;
}

int tvmag_main(int argc, char** argv) {
    // No command at all is bad usage: the overview goes to the error stream with status 2.
    if (argc < 2) {
        std::cerr << overview();
        return 2;
    }
    const std::string cmd = argv[1];
    Args args(argv + 2, argv + argc);
    // Asked-for help goes to standard output with status 0, unlike the error cases.
    if (cmd == "--help" || cmd == "-h") {
        std::cout << overview();
        return 0;
    }
    if (cmd == "--version") {
        std::cout << "tvmag " TVIEWTM_VERSION "\n";
        return 0;
    }
    const Command* c = find_command(cmd);
    if (!c) {
        std::cerr << "tvmag: unknown command '" << cmd << "'\n" << overview();
        return 2;
    }
    // help takes no options through parse_args; it reads its own arguments.
    if (!c->run) {  // help
        if (args.empty()) {
            std::cout << overview();
            return 0;
        }
        if (args.size() == 1 && args[0] == "markup") {
            std::cout << markup_help();
            return 0;
        }
        // Exactly one argument: "--help" or "-h" shows help's own usage, any other is looked up as
        // a command; two or more always end up reported as no command.
        const Command* about = args.size() != 1                          ? nullptr
                               : args[0] == "--help" || args[0] == "-h" ? c
                                                                        : find_command(args[0]);
        if (!about) {
            std::cerr << "tvmag: no command '" << args[0] << "'\n" << overview();
            return 2;
        }
        std::cout << about->usage;
        return 0;
    }
    // A --help or -h before "--" wins over everything else, even unknown options, and the command
    // never runs; after "--" it is just an operand.
    for (const auto& a : args) {
        if (a == "--") break;
        if (a == "--help" || a == "-h") {
            std::cout << c->usage;
            return 0;
        }
    }
    return c->run(args, std::cout, std::cerr);
}

}  // namespace tvmag
