// plomvex: the magazine's main program on the emulated PC, with the viewer
// on the drive as TVIEWTM.EXE for it to start.
#include <cstdio>
#include <string>

#include "host/cli/machine_main.h"
#include "host/common/issue_title.h"
#include "viewer/issuebox.h"

int plomvex_program(int argc, char** argv);
int tviewtm_program(int argc, char** argv);

namespace {

// The viewer built for this issue: its name in the viewer's issue field, as
// on the issue's disk. The window: "plomvex — NAME" (else the folder's name).
std::string prepare(const sim::Machine& m, const std::string& dir) {
    std::string name = host::issue_name(m.drive);
    if (!name.empty() && !setissuename(reinterpret_cast<const uint8_t*>(name.c_str())))
        std::fprintf(stderr, "plomvex: the issue's name does not fit the printout's box; printouts name none\n");
    return "plomvex \xE2\x80\x94 " + host::issue_title(name, dir);
}

}  // namespace

int main(int argc, char** argv) {
    host::MachineSetup setup;
    setup.programs["TVIEWTM.EXE"] = tviewtm_program;
    setup.prepare = prepare;
    return host::machine_main(argc, argv, "plomvex", plomvex_program, setup);
}
