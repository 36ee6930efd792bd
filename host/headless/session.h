// A run under a script: a program on a fresh machine, fed by the script's
// timed input, its screenshots, printer bytes and console text collected.
// Headless, as fast as the host allows; the window plays the same script in
// real time (host/window).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/common/turn.h"
#include "host/headless/script.h"
#include "sim/machine.h"
#include "sim/program.h"

namespace host {

struct SessionOptions {
    std::vector<std::string> args;          // the program's argv, argv[0] included
    std::vector<Command> script;
    std::string printer_file;               // all printer bytes, in the form its extension asks for (formats/printout.h)
    bool printouts_to_files = false;        // else: one new file per printout
    uint64_t grace_us = 10'000'000;         // run on after the script ends
    bool echo_console = false;              // console text to stdout, the drive's notes to stderr, as they come
    bool scripted = false;                  // the window too takes its input from the script
    std::string title;                      // the window's, else "PROGRAM — FIRST ARGUMENT"

    // The name the program's messages begin with.
    const char* program() const { return args.empty() ? "tviewtm" : args[0].c_str(); }
};

struct SessionResult {
    enum End { Exited, StillRunning, Error } end = Exited;
    int status = 0;
    std::string console;
    std::vector<std::string> notes;         // the drive's (sim/drive.h)
    std::vector<uint8_t> printer;
    std::string error;
};

class ConsoleEcho;

// A turn's notes, then its console text, into `r`; echoed when `echo` is
// given (a note as "PROGRAM: note"). The printer's bytes are the caller's.
void pass_on(TurnOutput& out, const SessionOptions& opt, ConsoleEcho* echo, SessionResult& r);

// Receives a screenshot; false with a reason in the string if it fails.
using ShotHandler = std::function<bool(const Command&, const sim::Picture&, std::string&)>;

// Plays a script on a machine: the commands between two waits at once, each
// wait as the virtual time to run the program to; after the last command,
// the grace time.
class ScriptPlayer {
public:
    explicit ScriptPlayer(const SessionOptions& opt) : opt_(opt) {}
    // Applies the commands up to the next wait (a screenshot goes to
    // `on_shot`, by default a PNG file). False with the reason in `error`
    // when a screenshot fails.
    bool advance(sim::Machine& m, const ShotHandler& on_shot, std::string& error);
    // The virtual time to run to next.
    uint64_t due() const { return t_; }
    // The script has ended: due() is the end of the grace time.
    bool over() const { return over_; }

private:
    const SessionOptions& opt_;
    size_t next_ = 0;
    uint64_t t_ = 0;
    bool over_ = false;
};

// Runs `entry` on `machine` (already configured by the caller) under the
// script. `on_shot` receives every screenshot; by default it writes a PNG.
SessionResult run_session(sim::Machine& machine, sim::Program::Entry entry, const SessionOptions& opt,
                          const ShotHandler& on_shot = {});

// How the command line reports a run's end: the message (on standard error,
// after "PROGRAM: ") and the exit status.
int session_status(const char* program, const SessionResult& r);

}  // namespace host
