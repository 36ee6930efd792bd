// A printer on the parallel port at 378h. It latches the data register on
// the rising edge of the strobe (bit 0 of 37Ah), then stays busy for a
// short while; offline it reads busy until switched back on. Going offline
// holds the next byte, not the one being handed over: the one strobe a
// program may give after it saw the printer ready is still taken when the
// host switched the printer off in between, as a real printer finishes
// taking its byte; further strobes to an offline printer are lost.
#pragma once
#include <cstdint>
#include <vector>

namespace sim {

class Printer {
public:
    static constexpr uint64_t kBusyTime = 20;  // microseconds per byte

    uint8_t read_status(uint64_t now) const {
        bool ready = online_ && now >= busy_until_;
        return static_cast<uint8_t>((ready ? 0x80 : 0x00) | 0x58);  // ack high, selected, no error
    }
    void write_data(uint8_t v) { data_ = v; }
    uint8_t read_control() const { return control_; }
    void write_control(uint8_t v, uint64_t now) {
        bool rising = (v & 1) && !(control_ & 1);
        control_ = v;
        if (rising && now >= busy_until_ && (online_ || in_flight_)) {
            in_flight_ = false;
            out_.push_back(data_);
            busy_until_ = now + kBusyTime;
        }
    }
    void set_online(bool on) {
        if (online_ && !on) in_flight_ = true;  // switched off: one strobe may be on its way
        online_ = on;
    }
    bool online() const { return online_; }
    // Until then the printer reads busy even when online.
    uint64_t busy_until() const { return busy_until_; }

    // Bytes printed since the last take.
    std::vector<uint8_t> take() { std::vector<uint8_t> o; o.swap(out_); return o; }
    const std::vector<uint8_t>& output() const { return out_; }

private:
    uint8_t data_ = 0;
    uint8_t control_ = 0x0C;  // init high, select in
    bool online_ = true;
    bool in_flight_ = false;
    uint64_t busy_until_ = 0;
    std::vector<uint8_t> out_;
};

}  // namespace sim
