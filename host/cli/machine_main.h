// The command line shared by the programs that run on the emulated PC:
//   NAME [--headless] [--script FILE] [--printer FILE] [--drive DIR] [--] [ARGS...]
// The leading options belong to the machine; the rest is the DOS program's.
#pragma once
#include <map>
#include <string>

#include "sim/program.h"

namespace host {
// What a program other than the viewer brings: the program files it may
// start, and what its front does with the drive (DIR, or the current
// directory) before it starts; that gives the window's title.
struct MachineSetup {
    std::map<std::string, sim::Program::Entry> programs;
    std::string (*prepare)(const sim::Machine& m, const std::string& dir) = nullptr;
};

int machine_main(int argc, char** argv, const char* program, sim::Program::Entry entry,
                 const MachineSetup& setup = {});
}
