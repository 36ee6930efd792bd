// The interactive front-end: a window onto the emulated PC.
#pragma once
#include "host/headless/session.h"

namespace host {
// Runs the program in a window, held to real time; under a script
// (opt.scripted) the script is its input and ends the run as a headless one
// ends. What a window could not do is said on standard error and ends in
// status 2.
SessionResult run_window(sim::Machine& machine, sim::Program::Entry entry, const SessionOptions& opt);
}
