// plomvex: the magazine's main program on the emulated PC, with the viewer
// on the drive as TVIEWTM.EXE for it to start.
#include <string>

#include "host/cli/machine_main.h"
#include "host/common/issue_title.h"

int plomvex_program(int argc, char** argv);
int tviewtm_program(int argc, char** argv);

namespace {

// "plomvex — NAME": the issue's name from CONTENTS.TXT, else its folder's.
std::string title(const sim::Machine& m, const std::string& dir) {
    return "plomvex \xE2\x80\x94 " + host::issue_title(m.drive, dir);
}

}  // namespace

int main(int argc, char** argv) {
    host::MachineSetup setup;
    setup.programs["TVIEWTM.EXE"] = tviewtm_program;
    setup.title = title;
    return host::machine_main(argc, argv, "plomvex", plomvex_program, setup);
}
