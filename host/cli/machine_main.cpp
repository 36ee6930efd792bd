/*
 * Takes the machine's leading options, reads and parses the script, sets the issue name and checks
 * the drive folder, then builds a sim::Machine and runs the program's entry either headless or in
 * a window. Options end at "--" or at the first argument that is neither "-h" nor starts with
 * "--"; every argument after that goes to the DOS program, behind its name. Any bad option,
 * script, name or folder returns 2 before a machine exists, and help and version return 0.
 */
#include "host/cli/machine_main.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "formats/cp437.h"
#include "formats/read_file.h"
#include "host/headless/session.h"
#include "host/window/window.h"
#include "tviewtm_version.h"
#include "viewer/issuebox.h"

namespace host {

namespace {

// The issue's name into the viewer's data, as a tool patches it into the
// .EXE: false when it has no code page 437 form or does not fit the box.
bool name_the_issue(const std::string& utf8, const char* program, const char* from) {
    std::string cp437;
    // Both must succeed: the conversion to code page 437 and setissuename's check against the box.
    if (utf8_to_cp437(utf8, cp437) && setissuename(reinterpret_cast<const uint8_t*>(cp437.c_str()))) return true;
    std::fprintf(stderr, "%s: %s \"%s\" does not fit the printout's box (at most %d characters of code page 437)\n",
                 program, from, utf8.c_str(), kIssueNameFits);
    return false;
}

int usage(const char* program, FILE* out = stderr) {
    std::fprintf(out,
                 "usage: %s [--headless] [--script FILE] [--printer FILE] [--drive DIR] [--] [PROGRAM ARGS...]\n"
                 "  --headless       no window; virtual time runs as fast as the host allows\n"
                 "  --script FILE    timed input (wait, press, release, mouse, button, shot, printer)\n"
                 "  --printer FILE   the printer's output to FILE: .pdf a PDF, .txt UTF-8 text, else the\n"
                 "                   bytes as sent (default: each printout to printout-NNN.pdf)\n"
                 "  --drive DIR      DIR is drive C:, the PC's current directory; nothing outside it can be\n"
                 "                   opened (default: the current directory, and the host's names as given)\n"
                 "  --issue-name NAME  the issue's name in the viewer's printout box (at most %d characters)\n"
                 "  --version        the version, then exit\n",
                 program, kIssueNameFits);
    // Help asked for goes to stdout and succeeds; shown for a mistake, it goes to stderr and gives
    // 2.
    return out == stderr ? 2 : 0;
}

}  // namespace

int machine_main(int argc, char** argv, const char* program, sim::Program::Entry entry, const MachineSetup& setup) {
    SessionOptions opt;
    bool headless = false;
    std::string script_path, drive, issue_name;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") { ++i; break; }
        // So "--headless GAME.EXE --x" gives the program the arguments GAME.EXE and --x.
        if (a.rfind("--", 0) != 0 && a != "-h") break;
        if (a == "--headless") headless = true;
        else if ((a == "--script" || a == "--printer" || a == "--drive" || a == "--issue-name") && i + 1 < argc) {
            (a == "--script" ? script_path : a == "--printer" ? opt.printer_file : a == "--drive" ? drive : issue_name) = argv[++i];
        } else if (a == "--help" || a == "-h") {
            return usage(program, stdout);
        } else if (a == "--version") {
            std::printf("%s %s\n", program, TVIEWTM_VERSION);
            return 0;
        } else {
            std::fprintf(stderr, "%s: unknown or incomplete machine option '%s'\n", program, a.c_str());
            return usage(program);
        }
    }
    opt.args.push_back(program);
    for (; i < argc; ++i) opt.args.push_back(argv[i]);
    // Printouts go to numbered files only when no --printer file was given.
    opt.printouts_to_files = opt.printer_file.empty();
    opt.echo_console = true;

    opt.scripted = !script_path.empty();
    std::error_code ec;
    if (opt.scripted) {
        std::string text;
        // A folder is no script, whatever reading it gives.
        if (std::filesystem::is_directory(script_path, ec) || !read_file(script_path, text)) {
            std::fprintf(stderr, "%s: cannot read script %s\n", program, script_path.c_str());
            return 2;
        }
        std::string err;
        if (!parse_script(text, opt.script, err)) {
            std::fprintf(stderr, "%s: %s: %s\n", program, script_path.c_str(), err.c_str());
            return 2;
        }
    }

    // The name is set in the viewer's data before any machine runs.
    if (!issue_name.empty() && !name_the_issue(issue_name, program, "--issue-name")) return 2;
    if (!drive.empty() && !std::filesystem::is_directory(drive, ec)) {
        std::fprintf(stderr, "%s: --drive %s: no such folder\n", program, drive.c_str());
        return 2;
    }

    sim::Machine machine;
    if (!drive.empty()) machine.drive.set_root(drive);
    machine.programs = setup.programs;
    // prepare receives "." for the current directory, and what it returns becomes the window's
    // title.
    if (setup.prepare) opt.title = setup.prepare(machine, drive.empty() ? "." : drive);
    return session_status(program, headless ? run_session(machine, entry, opt) : run_window(machine, entry, opt));
}

}  // namespace host
