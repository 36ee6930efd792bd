// The interactive front-end: a window onto the emulated PC.
#pragma once
#include "host/headless/session.h"

namespace host {
// Runs the program in a window; returns the process's exit status.
int run_window(sim::Machine& machine, sim::Program::Entry entry, const SessionOptions& opt);
}
