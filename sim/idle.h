// Spots the program polling: the same port reads and read-only calls, seeing
// the same values, over and over, with nothing written in between. Such a
// loop changes nothing and learns nothing until something it reads changes,
// so the machine may move the clock on by whole turns of the loop.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/pc.h"

namespace sim {

class IdleDetector {
public:
    // One access as the program saw it. All 16-bit fields: compared bytewise.
    struct Access {
        uint16_t where;  // port, or 100h + interrupt vector
        uint16_t value;  // byte read
        PcRegs in, out;  // registers of an interrupt
    };
    static constexpr int kMaxPeriod = 8;   // accesses in one turn of a loop
    static constexpr int kRepeats = 3;     // turns seen alike before we trust it

    // Anything that may change what the loop sees or does: a write, a file
    // read, an event. The next access starts afresh.
    void disturb() { disturbed_ = true; }

    // Notes an access that ended at virtual time `t`. Returns the number of
    // accesses in a turn once the last kRepeats turns were alike, else 0.
    int note(const Access& a, uint64_t t) {
        if (disturbed_) forget();
        size_t i = n_ % kRing;
        ring_[i] = a;
        time_[i] = t;
        ++n_;
        // Periods longer than what was seen since the last disturbance
        // still have a run of 0 from forget().
        int found = 0;
        int top = n_ - 1 < static_cast<uint64_t>(kMaxPeriod) ? static_cast<int>(n_ - 1) : kMaxPeriod;
        for (int p = 1; p <= top; ++p) {
            if (same(back(0), back(p))) ++run_[p];
            else run_[p] = 0;
            if (!found && run_[p] >= (kRepeats - 1) * p) found = p;
        }
        return found;
    }
    // The access `k` steps before the last one (0: the last), and its time.
    const Access& access(int k) const { return ring_[(n_ - 1 - k) % kRing]; }
    uint64_t time(int k) const { return time_[(n_ - 1 - k) % kRing]; }
    void forget() {
        n_ = 0;
        disturbed_ = false;
        for (auto& r : run_) r = 0;
    }

private:
    static constexpr size_t kRing = 32;  // >= kRepeats * kMaxPeriod + 1
    static bool same(const Access& a, const Access& b) {
        if (a.where != b.where || a.value != b.value) return false;
        return a.where < 0x100 || std::memcmp(&a, &b, sizeof a) == 0;  // ports carry no registers
    }
    const Access& back(int k) const { return access(k); }

    Access ring_[kRing]{};
    uint64_t time_[kRing]{};
    uint64_t n_ = 0;
    int run_[kMaxPeriod + 1]{};
    bool disturbed_ = false;
};

}  // namespace sim
