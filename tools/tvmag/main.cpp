/*
 * Hands the command line to tvmag_main and returns its status.
 */
#include <iostream>

#include "tools/tvmag/tvmag.h"

int main(int argc, char** argv) { return tvmag::tvmag_main(argc, argv); }
