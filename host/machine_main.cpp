/*
 * Parses the machine's command-line options, loads and parses an optional script, then runs the
 * program on a new machine either in a window or headless, turning a headless result into an exit
 * status. Options end at "--" or at the first word that does not start with "--", and the rest
 * become the program's arguments after its name.
 */
#include "host/machine_main.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/session.h"
#include "host/window.h"

namespace host {

namespace {

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--headless] [--script FILE] [--printer FILE] [--] [PROGRAM ARGS...]\n"
                 "  --headless       no window; virtual time runs as fast as the host allows\n"
                 "  --script FILE    timed input (wait, press, release, mouse, button, shot, printer)\n"
                 "  --printer FILE   bytes sent to the printer port go to FILE\n",
                 program);
    return 2;
}

}  // namespace

int machine_main(int argc, char** argv, const char* program, sim::Program::Entry entry) {
    SessionOptions opt;
    bool headless = false;
    std::string script_path;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") { ++i; break; }
        // Only -h is taken as a short option; any other word not starting with -- begins the
        // program's arguments.
        if (a.rfind("--", 0) != 0 && a != "-h") break;
        if (a == "--headless") headless = true;
        else if ((a == "--script" || a == "--printer") && i + 1 < argc) {
            (a == "--script" ? script_path : opt.printer_file) = argv[++i];
        } else if (a == "--help" || a == "-h") {
            usage(program);
            return 0;
        } else {
            std::fprintf(stderr, "%s: unknown or incomplete machine option '%s'\n", program, a.c_str());
            return usage(program);
        }
    }
    opt.args.push_back(program);
    for (; i < argc; ++i) opt.args.push_back(argv[i]);
    // Without a capture file, each printout goes to a file of its own.
    opt.printouts_to_files = opt.printer_file.empty();
    opt.echo_console = true;

    if (!script_path.empty()) {
        std::ifstream in(script_path);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read script %s\n", program, script_path.c_str());
            return 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        std::string err;
        if (!parse_script(ss.str(), opt.script, err)) {
            std::fprintf(stderr, "%s: %s: %s\n", program, script_path.c_str(), err.c_str());
            return 2;
        }
    }

    sim::Machine machine;
    // Drive notes are printed to standard error as they come, prefixed with the program name.
    machine.drive.on_note = [program](const std::string& s) { std::fprintf(stderr, "%s: %s\n", program, s.c_str()); };
    if (!headless) return run_window(machine, entry, opt);

    SessionResult r = run_session(machine, entry, opt);
    // Exit status: the program's own when it ended, 3 when it outlived the grace time, 2 on a
    // screenshot failure.
    switch (r.end) {
        case SessionResult::Exited: return r.status;
        case SessionResult::StillRunning:
            std::fprintf(stderr, "%s: stopped: the program still ran 10 s after the script ended\n", program);
            return 3;
        case SessionResult::Error:
            std::fprintf(stderr, "%s: %s\n", program, r.error.c_str());
            return 2;
    }
    return 2;
}

}  // namespace host
