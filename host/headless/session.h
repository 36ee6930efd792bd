// A headless run: a program on a fresh machine, fed by a script, its
// screenshots, printer bytes and console text collected.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/headless/script.h"
#include "sim/machine.h"
#include "sim/program.h"

namespace host {

struct SessionOptions {
    std::vector<std::string> args;          // the program's argv, argv[0] included
    std::vector<Command> script;
    std::string printer_file;               // all printer bytes, exactly as sent
    bool printouts_to_files = false;        // else: one new file per printout
    uint64_t grace_us = 10'000'000;         // run on after the script ends
    bool echo_console = false;              // console text to stdout, the drive's notes to stderr, as they come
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

// What the machine wrote since the last call, into `r`: the drive's notes,
// then the console text; echoed when `echo` is given (a note as "PROGRAM: note").
void pull_output(sim::Machine& m, const SessionOptions& opt, ConsoleEcho* echo, SessionResult& r);

// Runs `entry` on `machine` (already configured by the caller) under the
// script. `on_shot` receives every screenshot; by default it writes a PNG.
SessionResult run_session(sim::Machine& machine, sim::Program::Entry entry, const SessionOptions& opt,
                          const std::function<bool(const Command&, const sim::Picture&, std::string&)>& on_shot = {});

}  // namespace host
