/*
 * Gathers bytes in job_ across take calls. Each form feed closes a printout, which keeps that byte
 * as its last, and rest hands the printout out and empties job_.
 */
#include "formats/printout.h"

namespace host {

std::vector<std::vector<uint8_t>> PrintoutSplitter::take(const std::vector<uint8_t>& bytes) {
    std::vector<std::vector<uint8_t>> done;
    for (uint8_t b : bytes) {
        job_.push_back(b);
        if (b == 0x0C) done.push_back(rest());
    }
    return done;
}

std::vector<uint8_t> PrintoutSplitter::rest() {
    std::vector<uint8_t> out;
    out.swap(job_);
    return out;
}

}  // namespace host
