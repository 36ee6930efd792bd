// Shared by the fuzz targets: a machine bound to the fuzzing thread, reset
// for each input, and a check that aborts so libFuzzer reports it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "sim/machine.h"

#define FZ_CHECK(cond)                                                                      \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

namespace fz {

// One machine for the whole run, switched off and on between inputs, its
// drive holding only the files an input brings: no temporary files.
inline sim::Machine& machine(sim::Card card = sim::Card::standard()) {
    static sim::Machine m;
    m.reset(std::move(card));
    m.drive.use_memory();
    m.drive.clear();
    sim::set_current_machine(&m);
    return m;
}

// Puts the input on the machine's drive as a file; returns its name.
inline const char* put(sim::Machine& m, const uint8_t* data, size_t size) {
    m.drive.put("INPUT.DAT", std::vector<uint8_t>(data, data + size));
    return "INPUT.DAT";
}

}  // namespace fz
