// Runs a program on the machine as a coroutine of its host: the host lets
// it run up to a virtual time, then the program stops inside its next port
// access or interrupt until the host lets it go on. Only one of the two runs
// at any moment.
//
// Two hand-overs behind this one interface, chosen at build time: a thread
// of its own (sim/program.cpp), or, where the host may never block (the
// browser), an emscripten fiber (sim/program_fiber.cpp).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/machine.h"

namespace sim {

class Program {
public:
    using Entry = int (*)(int, char**);
    Program(Machine& m, Entry entry, std::vector<std::string> args);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Lets the program run until virtual time `t`; false once it has ended.
    bool run_until(uint64_t t);
    bool finished() const;
    int status() const;
    // Switches the machine off under the program.
    void kill();

    struct State;  // the hand-over's own: a thread or a fiber

private:
    std::unique_ptr<State> s_;
};

// Runs `entry` within the program running now on `m`, as DOS's program
// start does: returns when it ends (pc_exit ends only it), with its status.
// A kill ends both.
int run_nested(Machine& m, Program::Entry entry, std::vector<std::string> args);

// How pc_exit ends the program on the current machine: by throwing
// ProgramExit (the thread, and code called straight from tests), or by
// leaving the fiber for good.
[[noreturn]] void end_program(int status);

}  // namespace sim
