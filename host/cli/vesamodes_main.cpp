/*
 * vesamodes runs on the emulated PC through the shared machine command line.
 */
#include "host/cli/machine_main.h"

int vesamodes_program(int argc, char** argv);

int main(int argc, char** argv) { return host::machine_main(argc, argv, "vesamodes", vesamodes_program); }
