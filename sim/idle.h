// Spots the program polling: the same port reads and read-only calls, seeing
// the same values, over and over. Such a loop learns nothing new until
// something it reads changes, so the machine may move the clock on by whole
// turns of the loop.
//
// A loop may also write to memory each turn (the pointer drawn again where
// it is while a button is held). Then two turns are watched: if both write
// the very same bytes to the very same places, memory after each further turn
// is what it was after the last, and those turns may be passed over too.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/pc.h"

namespace sim {

class IdleDetector {
public:
    // One access as the program saw it. All 16-bit fields: compared bytewise.
    struct Access {
        uint16_t where;  // port, or 100h + interrupt vector
        uint16_t value;  // byte read
        uint16_t wrote;  // memory was written since the access before
        PcRegs in, out;  // registers of an interrupt
    };
    static constexpr int kMaxPeriod = 8;   // accesses in one turn of a loop
    static constexpr int kRepeats = 3;     // turns seen alike before we trust it

    // Anything else that may change what the loop sees or does: a port
    // write, a file read, an event. The next access starts afresh.
    void disturb() { disturbed_ = true, quiet_until_ = 0; }

    // The program only waits: nothing it does changes anything before
    // virtual time `t` unless host input comes (UINT64_MAX: only input ends
    // the wait). Said by the machine when it passed over turns of a loop that
    // reads nothing but the keyboard and the mouse and writes nothing, or
    // during a BIOS wait; holds until the next disturbance.
    void quiet_until(uint64_t t) { quiet_until_ = t; }
    uint64_t quiet_until() const { return quiet_until_; }
    bool waits_for_input() const { return quiet_until_ == UINT64_MAX; }

    // A byte the program put into memory.
    void wrote(uint16_t seg, uint16_t off, uint8_t v) {
        wrote_ = 1;
        if (watching_) log(seg, off, v);
    }
    // The same while not watching, when the bytes need no log.
    void wrote() { wrote_ = 1; }
    bool watching() const { return watching_; }

    // Notes an access that ended at virtual time `t`. Returns the number of
    // accesses in a turn once the last turns were alike (and, if they wrote,
    // wrote alike), else 0.
    int note(Access a, uint64_t t) {
        if (disturbed_) forget();
        a.wrote = wrote_;
        wrote_ = 0;
        size_t i = n_ % kRing;
        ring_[i] = a;
        time_[i] = t;
        ++n_;
        // Periods longer than what was seen since the last disturbance
        // still have a run of 0 from forget().
        int found = 0;
        int top = n_ - 1 < static_cast<uint64_t>(kMaxPeriod) ? static_cast<int>(n_ - 1) : kMaxPeriod;
        for (int p = 1; p <= top; ++p) {
            if (same(access(0), access(p))) ++run_[p];
            else run_[p] = 0;
            if (!found && run_[p] >= (kRepeats - 1) * p) found = p;
        }
        if (watching_) return watch(found);
        if (!found) return 0;
        bool writes = false;
        for (int k = 0; k < kRepeats * found; ++k) writes |= access(k).wrote != 0;
        if (!writes) return found;
        if (!gave_up_) {  // watch the next two turns' writes
            watching_ = true;
            period_ = found;
            armed_at_ = n_;
            log_.clear();
        }
        return 0;
    }
    // The access `k` steps before the last one (0: the last), and its time.
    const Access& access(int k) const { return ring_[(n_ - 1 - k) % kRing]; }
    uint64_t time(int k) const { return time_[(n_ - 1 - k) % kRing]; }
    void forget() {
        n_ = 0;
        disturbed_ = false;
        quiet_until_ = 0;
        watching_ = false;
        gave_up_ = false;
        for (auto& r : run_) r = 0;
    }

private:
    static constexpr size_t kRing = 32;       // >= kRepeats * kMaxPeriod + 1
    static constexpr size_t kMaxLog = 1 << 16;  // bytes written in two turns

    static bool same(const Access& a, const Access& b) {
        if (a.where != b.where || a.value != b.value || a.wrote != b.wrote) return false;
        return a.where < 0x100 || std::memcmp(&a, &b, sizeof a) == 0;  // ports carry no registers
    }

    // Out of line: the pixel path that calls wrote() stays small.
    [[gnu::noinline]] void log(uint16_t seg, uint16_t off, uint8_t v) {
        log_.push_back(static_cast<uint64_t>(seg) << 24 | static_cast<uint64_t>(off) << 8 | v);
    }

    int watch(int found) {
        uint64_t seen = n_ - armed_at_;
        if (found != period_ || log_.size() > kMaxLog) return stop();
        if (seen == static_cast<uint64_t>(period_)) half_ = log_.size();
        if (seen < 2 * static_cast<uint64_t>(period_)) return 0;
        bool alike = log_.size() == 2 * half_ && std::memcmp(log_.data(), log_.data() + half_, half_ * 8) == 0;
        watching_ = false;
        if (!alike) return stop();
        return period_;
    }
    int stop() {
        watching_ = false;
        gave_up_ = true;  // until the next disturbance
        return 0;
    }

    Access ring_[kRing]{};
    uint64_t time_[kRing]{};
    uint64_t n_ = 0;
    int run_[kMaxPeriod + 1]{};
    bool disturbed_ = false;
    uint64_t quiet_until_ = 0;
    uint16_t wrote_ = 0;
    bool watching_ = false, gave_up_ = false;
    int period_ = 0;
    uint64_t armed_at_ = 0;
    size_t half_ = 0;
    std::vector<uint64_t> log_;
};

}  // namespace sim
