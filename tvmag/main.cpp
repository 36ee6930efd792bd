/*
 * Passes argc and argv to tvmag_main and exits with its result.
 */
#include <iostream>

#include "tvmag/tvmag.h"

int main(int argc, char** argv) { return tvmag::tvmag_main(argc, argv); }
