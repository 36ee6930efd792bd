/*
 * tviewtm runs on the emulated PC through the shared machine command line.
 */
#include "host/cli/machine_main.h"

int tviewtm_program(int argc, char** argv);

int main(int argc, char** argv) { return host::machine_main(argc, argv, "tviewtm", tviewtm_program); }
