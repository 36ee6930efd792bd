// The VGA side of the card: DAC, input status, attribute controller, and the
// banked video memory behind the A000h window.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/clock.h"

namespace sim {

// 256 entries of three 6-bit components, reached through 3C7h/3C8h/3C9h.
class Dac {
public:
    Dac() { load_default(); }
    void write_index(uint8_t i) { windex_ = i; wsub_ = 0; }
    void read_index(uint8_t i) { rindex_ = i; rsub_ = 0; }
    void write_data(uint8_t v) {
        pal_[windex_ * 3 + wsub_] = v & 0x3F;
        if (++wsub_ == 3) { wsub_ = 0; ++windex_; }
    }
    uint8_t read_data() {
        uint8_t v = pal_[rindex_ * 3 + rsub_];
        if (++rsub_ == 3) { rsub_ = 0; ++rindex_; }
        return v;
    }
    const std::array<uint8_t, 768>& palette() const { return pal_; }
    void set(uint8_t i, uint8_t r, uint8_t g, uint8_t b) {
        pal_[i * 3] = r & 0x3F; pal_[i * 3 + 1] = g & 0x3F; pal_[i * 3 + 2] = b & 0x3F;
    }
    // The colours a BIOS mode set loads: 16 EGA colours, 16 greys, a colour
    // ramp, black at the top.
    void load_default();

private:
    std::array<uint8_t, 768> pal_{};
    uint8_t windex_ = 0, rindex_ = 0, wsub_ = 0, rsub_ = 0;
};

// Input status register 1 (3DAh): bit 3 is the vertical retrace, driven by
// the virtual clock at 60 Hz.
class InputStatus {
public:
    static constexpr uint64_t kFrame = 16683;   // 525 lines at 31.47 kHz
    static constexpr uint64_t kRetrace = 64;    // two lines of vertical sync
    static bool in_retrace(uint64_t t) { return t % kFrame < kRetrace; }
    static uint64_t next_retrace(uint64_t t) { return (t / kFrame + 1) * kFrame; }
    // The first moment after `t` at which bit 3 changes.
    static uint64_t next_edge(uint64_t t) {
        uint64_t start = t - t % kFrame;
        return t % kFrame < kRetrace ? start + kRetrace : start + kFrame;
    }
    uint8_t read(uint64_t t) const { return in_retrace(t) ? 0x09 : 0x00; }
};

// Attribute controller (3C0h): an address/data flip-flop, reset by reading
// 3DAh. In the address state, bit 5 (palette address source) clear blanks
// the picture.
class AttributeController {
public:
    void reset_flipflop() { data_state_ = false; }
    void write(uint8_t v) {
        if (!data_state_) { source_on_ = (v & 0x20) != 0; index_ = v & 0x1F; }
        else regs_[index_] = v;
        data_state_ = !data_state_;
    }
    bool blanked() const { return !source_on_; }
    void enable() { data_state_ = false; source_on_ = true; }

private:
    bool data_state_ = false;
    bool source_on_ = true;
    uint8_t index_ = 0;
    std::array<uint8_t, 32> regs_{};
};

// Linear video memory seen through a 64-KB window at A000h. Windows A and B
// are positioned separately; reads and writes go through window A, whose
// place in memory is kept at hand: every pixel the program puts comes here.
class VideoMemory {
public:
    explicit VideoMemory(uint32_t bytes) : mem_(bytes, 0) { place(); }
    void set_window(int w, uint32_t byte_pos) {
        (w ? win_b_ : win_a_) = byte_pos;
        place();
    }
    uint32_t window(int w) const { return w ? win_b_ : win_a_; }
    uint8_t read(uint16_t off) const { return off < room_ ? base_[off] : 0xFF; }
    void write(uint16_t off, uint8_t v) {
        if (off < room_) base_[off] = v;
    }
    // The program's fast path: true when `off` may be put directly, false
    // when the machine wants to see the write (or nothing lies there).
    bool fast(uint16_t off) const { return off < fast_room_; }
    void put(uint16_t off, uint8_t v) { base_[off] = v; }  // where fast(off)
    void slow_writes(bool on) { slow_ = on; fast_room_ = on ? 0 : room_; }
    void clear() { std::memset(mem_.data(), 0, mem_.size()); }
    // Power-on: `bytes` of cleared memory, both windows at 0.
    void reset(uint32_t bytes) {
        mem_.assign(bytes, 0);
        win_a_ = win_b_ = 0;
        place();
    }
    const std::vector<uint8_t>& bytes() const { return mem_; }
    std::vector<uint8_t>& bytes() { return mem_; }

private:
    // Window A's first byte and how much of the window has memory behind it.
    void place() {
        uint64_t size = mem_.size();
        room_ = win_a_ >= size ? 0 : static_cast<uint32_t>(std::min<uint64_t>(0x10000, size - win_a_));
        base_ = room_ ? mem_.data() + win_a_ : nullptr;
        fast_room_ = slow_ ? 0 : room_;
    }
    std::vector<uint8_t> mem_;
    uint32_t win_a_ = 0, win_b_ = 0;
    uint8_t* base_ = nullptr;
    uint32_t room_ = 0, fast_room_ = 0;
    bool slow_ = false;
};

// What the CRT controller scans out.
struct DisplayMode {
    bool graphics = false;  // false: the 80 x 25 text mode
    uint16_t width = 0, height = 0, pitch = 0;
    uint16_t number = 3;    // BIOS or VBE mode number
};

}  // namespace sim
