// Built when no window system is available: only headless runs exist.
#include <cstdio>

#include "host/window/window.h"

namespace host {
int run_window(sim::Machine&, sim::Program::Entry, const SessionOptions&) {
    std::fprintf(stderr, "tviewtm: this build has no window; run with --headless\n");
    return 2;
}
}  // namespace host
