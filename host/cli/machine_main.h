// The command line shared by the programs that run on the emulated PC:
//   NAME [--headless] [--script FILE] [--printer FILE] [--drive DIR] [--] [ARGS...]
// The leading options belong to the machine; the rest is the DOS program's.
#pragma once
#include "sim/program.h"

namespace host {
int machine_main(int argc, char** argv, const char* program, sim::Program::Entry entry);
}
