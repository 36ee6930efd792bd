/*
 * Drives the VGA DAC palette through its index and data ports and fades all 256 entries, or a
 * single entry, between black and a stored 768-byte palette. It also waits for vertical retrace
 * and blanks or shows the picture through the attribute controller. The whole-palette fades pace
 * each step with a retrace wait, and the single-entry fades do not wait.
 */
#include "vesa/palette.h"

namespace {

constexpr uint16_t kDacRead = 0x3C7, kDacWrite = 0x3C8, kDacData = 0x3C9;
constexpr uint16_t kStatus = 0x3DA, kAttr = 0x3C0;

// p - n in 8 bits, 0 where that turns negative.
uint8_t clamped(uint8_t p, uint8_t n) {
    // DAC values run 0..63, so p - n fits in 8 signed bits: 20 - 30 gives -10, which is clamped to
    // 0.
    int8_t d = static_cast<int8_t>(p - n);
    return d < 0 ? 0 : static_cast<uint8_t>(d);
}

void fade_step(const uint8_t* pal, uint8_t n) {
    waitretrace();
    for (uint16_t i = 0; i < 256; ++i)
        setpal(static_cast<uint8_t>(i), clamped(pal[3 * i], n), clamped(pal[3 * i + 1], n),
               clamped(pal[3 * i + 2], n));
}

}  // namespace

void setpal(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    pc_outb(kDacWrite, index);
    pc_outb(kDacData, red);
    pc_outb(kDacData, green);
    pc_outb(kDacData, blue);
}

void getpal(uint8_t* pal) {
    pc_outb(kDacRead, 0);
    for (uint16_t i = 0; i < 768; ++i) pal[i] = pc_inb(kDacData);
}

void blackscreen(void) {
    for (uint16_t i = 0; i < 256; ++i) setpal(static_cast<uint8_t>(i), 0, 0, 0);
}

void fadein(const uint8_t* pal) {
    // This takes 64 steps, and the last one, with n = 0, restores the palette exactly; fadeout
    // instead ends with every 0..63 value at 0.
    for (int16_t n = 63; n >= 0; --n) fade_step(pal, static_cast<uint8_t>(n));
}

void fadeout(const uint8_t* pal) {
    for (int16_t n = 0; n <= 63; ++n) fade_step(pal, static_cast<uint8_t>(n));
}

void fadeincol(const uint8_t* pal, uint8_t index) {
    const uint8_t* t = pal + 3 * index;
    int8_t c[3] = {0, 0, 0};
    // Each component climbs by one per step and stops at its target, so 64 steps reach any value
    // up to 63.
    for (int k = 0; k < 64; ++k) {
        for (int j = 0; j < 3; ++j) {
            c[j] = static_cast<int8_t>(c[j] + 1);
            if (static_cast<int8_t>(t[j]) < c[j]) c[j] = static_cast<int8_t>(t[j]);
        }
        setpal(index, static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]));
    }
}

void fadeoutcol(const uint8_t* pal, uint8_t index) {
    const uint8_t* s = pal + 3 * index;
    uint8_t c[3] = {s[0], s[1], s[2]};
    for (int k = 0; k < 64; ++k) {
        for (int j = 0; j < 3; ++j) {
            c[j] = static_cast<uint8_t>(c[j] - 1);
            // Below 0 the byte wraps to FFh, which reads as -1 and is set to 0.
            if (static_cast<int8_t>(c[j]) < 0) c[j] = 0;
        }
        setpal(index, c[0], c[1], c[2]);
    }
}

void restorecol(const uint8_t* pal, uint8_t index) {
    setpal(index, pal[3 * index], pal[3 * index + 1], pal[3 * index + 2]);
}

void restorepal(const uint8_t* pal) {
    for (uint16_t i = 0; i < 256; ++i) restorecol(pal, static_cast<uint8_t>(i));
}

// Returns at the very start of a vertical retrace: a retrace already under
// way is let pass first.
void waitretrace(void) {
    // Bit 3 of the input status register is set while a vertical retrace is under way.
    while (pc_inb(kStatus) & 0x08) {
    }
    while (!(pc_inb(kStatus) & 0x08)) {
    }
}

void screenoff(void) {
    pc_inb(kStatus);  // attribute flip-flop to its address state
    // Clearing bit 5 of the attribute address blanks the picture; screenon sets that bit again.
    pc_outb(kAttr, 0x00);
}

void screenon(void) {
    pc_inb(kStatus);
    pc_outb(kAttr, 0x20);
}

void mydelay(uint16_t high, uint16_t low) {
    PcRegs r{};
    r.ax = 0x8600;
    r.cx = high;
    r.dx = low;
    pc_int(0x15, &r);
}
