#include "sim/keyboard.h"

namespace sim {

namespace {
// Set-1 make codes 00h..39h to ASCII, unshifted and shifted (US layout).
const char kPlain[] = "\0\x1b" "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./\0*\0 ";
const char kShift[] = "\0\x1b" "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?\0*\0 ";
}  // namespace

void Keyboard::reset_bda() {
    set_bda(kHead, kBufStart);
    set_bda(kTail, kBufStart);
    set_bda(0x80, kBufStart);
    set_bda(0x82, kBufEnd);
}

void Keyboard::press(uint8_t make, bool extended, uint64_t now) {
    if (extended) send(0xE0);
    send(make & 0x7F);
    held_ = make & 0x7F;
    held_ext_ = extended;
    next_repeat_ = now + kRepeatDelay;
}

void Keyboard::release(uint8_t make, bool extended, uint64_t) {
    if (extended) send(0xE0);
    send(static_cast<uint8_t>(make | 0x80));
    if ((make & 0x7F) == held_) held_ = 0;
}

void Keyboard::advance(uint64_t now) {
    while (held_ && next_repeat_ <= now) {
        if (held_ext_) send(0xE0);
        send(held_);
        next_repeat_ += kRepeatPeriod;
    }
}

void Keyboard::send(uint8_t byte) {
    latch_ = byte;
    bios_irq1();
}

// What a BIOS INT 09h handler does with the byte in port 60h: track the
// prefix and the shift keys, and store a make code with its character.
void Keyboard::bios_irq1() {
    uint8_t b = latch_;
    if (b == 0xE0 || b == 0xE1) { e0_ = true; return; }
    bool ext = e0_;
    e0_ = false;
    uint8_t code = b & 0x7F;
    bool brk = (b & 0x80) != 0;
    if (code == 0x2A || code == 0x36) {  // left and right shift
        uint8_t bit = code == 0x2A ? 2 : 1;
        shift_ = brk ? (shift_ & ~bit) : (shift_ | bit);
        return;
    }
    if (brk || code == 0x1D || code == 0x38 || code == 0x3A) return;  // ctrl, alt, caps
    uint8_t ch = 0;
    if (ext) ch = 0xE0;
    else if (code < sizeof kPlain - 1) ch = static_cast<uint8_t>(shift_ ? kShift[code] : kPlain[code]);
    uint16_t tail = bda(kTail);
    uint16_t next = static_cast<uint16_t>(tail + 2);
    if (next >= bda(0x82)) next = bda(0x80);
    if (next == bda(kHead)) return;  // buffer full: a real BIOS beeps
    set_bda(tail, static_cast<uint16_t>(code << 8 | ch));
    set_bda(kTail, next);
}

bool Keyboard::has_key() const {
    ++asks_;
    return bda(kHead) != bda(kTail);
}

uint16_t Keyboard::take_key() {
    uint16_t head = bda(kHead);
    uint16_t w = bda(head);
    uint16_t next = static_cast<uint16_t>(head + 2);
    if (next >= bda(0x82)) next = bda(0x80);
    set_bda(kHead, next);
    return w;
}

}  // namespace sim
