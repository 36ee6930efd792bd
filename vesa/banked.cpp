#include "vesa/banked.h"

#include "vesa/modes.h"

void setBank(int16_t bank) {
    if (bank == curBank) return;
    curBank = bank;
    uint16_t pos = static_cast<uint16_t>(static_cast<uint16_t>(bank) << bankShift);
    PcRegs r{};
    r.ax = 0x4F05;
    r.bx = 0x0000;  // set window A
    r.dx = pos;
    pc_int(0x10, &r);
    r = PcRegs{};
    r.ax = 0x4F05;
    r.bx = 0x0001;  // and window B to the same place
    r.dx = pos;
    pc_int(0x10, &r);
}

// A negative offset lies before video memory: such a pixel is not drawn
// (and reads as 0), rather than landing in whatever bank is mapped.
void psetVESA(int16_t x, int16_t y, int16_t colour) {
    int32_t off = static_cast<int32_t>(y) * bytesperline + x;
    if (off < 0) return;
    int16_t bank = static_cast<int16_t>(off >> 16);
    if (bank != curBank) setBank(bank);
    pc_pokeb(screenPtr.seg, static_cast<uint16_t>(screenPtr.off + static_cast<uint16_t>(off)),
             static_cast<uint8_t>(colour));
}

int16_t pgetVESA(int16_t x, int16_t y) {
    int32_t off = static_cast<int32_t>(y) * bytesperline + x;
    if (off < 0) return 0;
    int16_t bank = static_cast<int16_t>(off >> 16);
    if (bank != curBank) setBank(bank);
    return static_cast<int8_t>(
        pc_peekb(screenPtr.seg, static_cast<uint16_t>(screenPtr.off + static_cast<uint16_t>(off))));
}

void dellineVESA(int16_t y) {
    int32_t off = static_cast<int32_t>(y) * bytesperline;
    for (int16_t x = 0; x < 640; ++x, ++off) {
        if (off < 0) continue;
        int16_t bank = static_cast<int16_t>(off >> 16);
        if (bank != curBank) setBank(bank);
        pc_pokeb(screenPtr.seg, static_cast<uint16_t>(screenPtr.off + static_cast<uint16_t>(off)), 0);
    }
}

// Bresenham along the longer axis; the end points are put in order first, so
// a line is the same set of pixels whichever end is given first.
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    int16_t dx = static_cast<int16_t>(x2 > x1 ? x2 - x1 : x1 - x2);
    int16_t dy = static_cast<int16_t>(y2 > y1 ? y2 - y1 : y1 - y2);
    if (dy <= dx) {
        if (x2 < x1) {
            int16_t t = x1; x1 = x2; x2 = t;
            t = y1; y1 = y2; y2 = t;
        }
        int16_t step = y2 > y1 ? 1 : -1;
        int16_t d = static_cast<int16_t>(2 * dy - dx);
        int16_t y = y1;
        psetVESA(x1, y, colour);
        for (int16_t x = static_cast<int16_t>(x1 + 1); x <= x2; ++x) {
            if (d < 0) d = static_cast<int16_t>(d + 2 * dy);
            else { d = static_cast<int16_t>(d + 2 * (dy - dx)); y = static_cast<int16_t>(y + step); }
            psetVESA(x, y, colour);
            if (x == 32767) break;
        }
    } else {
        if (y2 < y1) {
            int16_t t = x1; x1 = x2; x2 = t;
            t = y1; y1 = y2; y2 = t;
        }
        int16_t step = x2 > x1 ? 1 : -1;
        int16_t d = static_cast<int16_t>(2 * dx - dy);
        int16_t x = x1;
        psetVESA(x, y1, colour);
        for (int16_t y = static_cast<int16_t>(y1 + 1); y <= y2; ++y) {
            if (d < 0) d = static_cast<int16_t>(d + 2 * dx);
            else { d = static_cast<int16_t>(d + 2 * (dx - dy)); x = static_cast<int16_t>(x + step); }
            psetVESA(x, y, colour);
            if (y == 32767) break;
        }
    }
}

// Row by row, left to right: a bank changes at most once per crossing.
void boxVESA(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    for (int16_t y = y1; y <= y2; ++y)
        for (int16_t x = x1; x <= x2; ++x) psetVESA(x, y, colour);
}
