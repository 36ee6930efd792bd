#include "vesa/sprite.h"

#include "devices/mouse.h"
#include "vesa/banked.h"
#include "vesa/modes.h"

namespace {

// Blocks are clipped to the screen: a pointer at the right or bottom limit
// would otherwise show its last column at the left edge of the next scan
// line. Off-screen bytes are neither read nor written (getsprt stores 0),
// so a restore puts back exactly what the save took.
bool on_screen(int16_t x, int16_t y) { return x >= 0 && y >= 0 && x < xres && y < yres; }

}  // namespace

void getsprt(uint8_t* buf, int16_t x, int16_t y, uint16_t w, uint16_t n) {
    int16_t cx = x, cy = y;
    for (uint32_t i = 0; i <= n; ++i) {
        buf[i] = on_screen(cx, cy) ? static_cast<uint8_t>(pgetVESA(cx, cy)) : 0;
        ++cx;
        if (static_cast<uint16_t>(cx - x) > w) { ++cy; cx = x; }
    }
}

void showsprt(const uint8_t* buf, int16_t x, int16_t y, uint16_t w, uint16_t n, int16_t transparent) {
    int16_t cx = x, cy = y;
    for (uint32_t i = 0; i <= n; ++i) {
        int16_t v = static_cast<int8_t>(buf[i]);
        if (v != transparent && on_screen(cx, cy)) psetVESA(cx, cy, buf[i]);
        ++cx;
        if (static_cast<uint16_t>(cx - x) > w) { ++cy; cx = x; }
    }
}

void mouseinitVESA(const uint8_t* img, uint8_t* save, uint16_t x, uint16_t y) {
    mouseinit();
    mousehide();
    mousesetradiusx(0, 631);
    mousesetradiusy(0, 463);
    mousesetpos(x, y);
    mousestatus();
    getsprt(save, static_cast<int16_t>(mousexpos), static_cast<int16_t>(mouseypos), 9, 199);
    showsprt(img, static_cast<int16_t>(mousexpos), static_cast<int16_t>(mouseypos), 9, 199, 0);
}

void showmouseVESA(const uint8_t* img, uint8_t* save) {
    showsprt(save, static_cast<int16_t>(oldmousex), static_cast<int16_t>(oldmousey), 9, 199, 1000);
    getsprt(save, static_cast<int16_t>(mousexpos), static_cast<int16_t>(mouseypos), 9, 199);
    showsprt(img, static_cast<int16_t>(mousexpos), static_cast<int16_t>(mouseypos), 9, 199, 0);
}
