/*
 * Runs a program for one turn and drains the machine's notes, console text and printer bytes,
 * keeping process-wide relaxed counters of hand-overs and loop passes for tests.
 */
#include "host/common/turn.h"

#include <atomic>

namespace host {

namespace {
std::atomic<uint64_t> g_handovers{0}, g_passes{0};
}

TurnOutput take_output(sim::Machine& m) {
    TurnOutput out;
    out.notes = m.drive.take_notes();
    out.console = m.take_console();
    out.printer = m.printer.take();
    return out;
}

bool run_turn(sim::Program& prog, sim::Machine& m, uint64_t until, TurnOutput& out) {
    // A hand-over counts only when the program has not finished and virtual time is short of the
    // target.
    if (m.now() < until && !prog.finished()) g_handovers.fetch_add(1, std::memory_order_relaxed);
    bool running = prog.run_until(until);
    out = take_output(m);
    return running;
}

uint64_t handovers() { return g_handovers.load(std::memory_order_relaxed); }
uint64_t passes() { return g_passes.load(std::memory_order_relaxed); }
void count_pass() { g_passes.fetch_add(1, std::memory_order_relaxed); }

}  // namespace host
