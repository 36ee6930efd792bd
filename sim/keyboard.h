// The keyboard and its controller (port 60h), with the BIOS keyboard
// handler (IRQ 1) that stores keystrokes in the type-ahead buffer of the
// BIOS data area, and the keyboard's own typematic repeat.
#pragma once
#include <cstdint>

#include "sim/memory.h"

namespace sim {

class Keyboard {
public:
    // BDA words: head 001Ah, tail 001Ch, buffer 001Eh..003Dh, start/end at
    // 0080h/0082h.
    static constexpr uint16_t kHead = 0x1A, kTail = 0x1C, kBufStart = 0x1E, kBufEnd = 0x3E;
    static constexpr uint64_t kRepeatDelay = 500000;  // typematic defaults:
    static constexpr uint64_t kRepeatPeriod = 91743;  // 500 ms, 10.9 per second

    explicit Keyboard(Memory& mem) : mem_(mem) { reset_bda(); }
    void reset_bda();
    // Power-on: nothing held, nothing latched, an empty buffer.
    void reset() {
        latch_ = 0; e0_ = false; shift_ = 0; held_ = 0; held_ext_ = false; next_repeat_ = 0;
        reset_bda();
    }

    // The host: a key goes down or up. `make` is its set-1 make code;
    // `extended` keys send the E0h prefix first.
    void press(uint8_t make, bool extended, uint64_t now);
    void release(uint8_t make, bool extended, uint64_t now);
    bool held() const { return held_ != 0; }

    // The controller's output buffer, as port 60h reads it.
    uint8_t latch() const { return latch_; }

    // Typematic: the held key repeats its make code.
    uint64_t next_event() const { return held_ ? next_repeat_ : UINT64_MAX; }
    void advance(uint64_t now);

    // INT 16h AH=00h/01h over the BDA buffer.
    bool has_key() const;
    // How often the program has asked the BIOS for a key: a host with a
    // terminal reads it while a program in text mode asks.
    uint64_t asks() const { return asks_; }
    uint16_t take_key();

private:
    void send(uint8_t byte);   // keyboard to controller, IRQ 1 to the BIOS
    void bios_irq1();
    uint16_t bda(uint16_t off) const { return mem_.read16(Memory::linear(0x40, off)); }
    void set_bda(uint16_t off, uint16_t v) { mem_.write16(Memory::linear(0x40, off), v); }

    Memory& mem_;
    uint8_t latch_ = 0;
    bool e0_ = false;         // the BIOS saw an E0h prefix
    uint8_t shift_ = 0;       // bit 0 shift held
    uint8_t held_ = 0;        // make code repeating, 0 for none
    bool held_ext_ = false;
    uint64_t next_repeat_ = 0;
    mutable uint64_t asks_ = 0;
};

}  // namespace sim
