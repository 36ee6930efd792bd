#include "vesa/romfont.h"

#include "vesa/banked.h"

uint16_t zseg, zoff16, zoff14, zoff8;

namespace {
PcRegs font_info(uint8_t which) {
    PcRegs r{};
    r.ax = 0x1130;
    r.bx = static_cast<uint16_t>(which << 8);
    pc_int(0x10, &r);
    return r;
}
}  // namespace

void getfont(void) {
    PcRegs r = font_info(0x06);
    zseg = r.es;
    zoff16 = r.bp;
    zoff14 = font_info(0x02).bp;
    zoff8 = font_info(0x03).bp;
}

// Glyphs are read from the ROM on every call. There is no glyph for a
// height other than 8, 14 or 16, nor for codes 128..255 at height 8 (that
// table holds 0..127 only): such a cell draws nothing.
void charVESA(uint16_t ch, uint8_t height, uint8_t colour, int16_t x, int16_t y) {
    uint16_t base;
    if (height == 16) base = zoff16;
    else if (height == 14) base = zoff14;
    else if (height == 8 && ch < 128) base = zoff8;
    else return;
    for (uint8_t r = 0; r < height; ++r) {
        uint8_t g = pc_peekb(zseg, static_cast<uint16_t>(base + ch * height + r));
        for (uint8_t j = 0; j < 8; ++j)
            if (g & (0x80 >> j))
                psetVESA(static_cast<int16_t>(x + j), static_cast<int16_t>(y + r), colour);
    }
}

// The counter is an 8-bit signed one: a string ends after 127 characters.
void textVESA(const char* str, uint8_t height, uint8_t colour, int16_t x, int16_t y) {
    for (int8_t i = 0; i < 127 && str[i] != 0; ++i)
        charVESA(static_cast<uint8_t>(str[i]), height, colour, static_cast<int16_t>(x + 8 * i), y);
}
