// The turn every front's run loop takes: the program let run to a virtual
// time, then what the machine wrote meanwhile taken out of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/machine.h"
#include "sim/program.h"

namespace host {

// The machine's output, in the order a front passes it on.
struct TurnOutput {
    std::vector<std::string> notes;  // the drive's (sim/drive.h)
    std::string console;
    std::vector<uint8_t> printer;
};

// What the machine wrote since the last call.
TurnOutput take_output(sim::Machine& m);

// Lets the program run to virtual time `until` (one hand-over to it and
// back) and takes the output; false once the program has ended.
bool run_turn(sim::Program& prog, sim::Machine& m, uint64_t until, TurnOutput& out);

// What the run loops did so far in this process, for the tests of a host
// at rest: hand-overs to a program and back, and passes of a host's loop
// (each time its thread woke to look at its input; a front counts its own).
uint64_t handovers();
uint64_t passes();
void count_pass();

}  // namespace host
