// Virtual time held to real time (the window, the web page). Far behind (a
// slow host, a stopped process, a hidden tab), the PC's time slips rather
// than racing to catch up.
#pragma once
#include <chrono>
#include <cstdint>

namespace host {

// The host's steady clock in microseconds.
inline uint64_t real_us() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

class Pacer {
public:
    static constexpr uint64_t kSlipUs = 100000;

    // Real time `real` and virtual time `virt` (both in microseconds) are the same moment.
    void start(uint64_t real, uint64_t virt) { real0_ = real, virt0_ = virt, started_ = true; }
    bool started() const { return started_; }
    // When virtual time `virt` is due in real time, and what virtual time is due at `real`.
    uint64_t real_due(uint64_t virt) const { return real0_ + (virt - virt0_); }
    uint64_t virtual_due(uint64_t real) const { return virt0_ + (real - real0_); }
    // More than kSlipUs behind at `real`: start again from here.
    void slip(uint64_t real, uint64_t virt) {
        if (real > real_due(virt) + kSlipUs) start(real, virt);
    }

private:
    uint64_t real0_ = 0, virt0_ = 0;
    bool started_ = false;
};

}  // namespace host
