// Built when no window system is available: only headless runs exist.
#include <cstdio>

#include "host/window/window.h"

namespace host {
SessionResult run_window(sim::Machine&, sim::Program::Entry, const SessionOptions& opt) {
    std::fprintf(stderr, "%s: this build has no window; run with --headless\n",
                 opt.program());
    SessionResult r;
    r.status = 2;
    return r;
}
}  // namespace host
