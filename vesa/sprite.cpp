#include "vesa/sprite.h"

#include "devices/mouse.h"
#include "vesa/banked.h"
#include "vesa/modes.h"

namespace {

bool on_screen(int16_t x, int16_t y) { return x >= 0 && y >= 0 && x < xres && y < yres; }

// The block walk: n + 1 bytes, w + 1 to a row. Positions go to the pixel
// routines as they are, so a block past the right edge goes on at the left
// of the next scan line. With `clip`, a byte off the screen is neither read
// (the grab stores 0) nor written.
void grab(uint8_t* buf, int16_t x, int16_t y, uint16_t w, uint16_t n, bool clip) {
    int16_t cx = x, cy = y;
    for (uint32_t i = 0; i <= n; ++i) {
        buf[i] = !clip || on_screen(cx, cy) ? static_cast<uint8_t>(pgetVESA(cx, cy)) : 0;
        ++cx;
        if (static_cast<uint16_t>(cx - x) > w) { ++cy; cx = x; }
    }
}

void draw(const uint8_t* buf, int16_t x, int16_t y, uint16_t w, uint16_t n, int16_t transparent, bool clip) {
    int16_t cx = x, cy = y;
    for (uint32_t i = 0; i <= n; ++i) {
        int16_t v = static_cast<int8_t>(buf[i]);
        if (v != transparent && (!clip || on_screen(cx, cy))) psetVESA(cx, cy, buf[i]);
        ++cx;
        if (static_cast<uint16_t>(cx - x) > w) { ++cy; cx = x; }
    }
}

}  // namespace

void getsprt(uint8_t* buf, int16_t x, int16_t y, uint16_t w, uint16_t n) { grab(buf, x, y, w, n, false); }

void showsprt(const uint8_t* buf, int16_t x, int16_t y, uint16_t w, uint16_t n, int16_t transparent) {
    draw(buf, x, y, w, n, transparent, false);
}

// The pointer block is clipped to the screen: at the right or bottom limit
// its last column would otherwise show at the left edge of the next scan
// line, and its last rows would land below the picture. Save and restore
// skip the same bytes, so a restore puts back exactly what the save took.
void getpointersprt(uint8_t* save, int16_t x, int16_t y) { grab(save, x, y, 9, 199, true); }

void showpointersprt(const uint8_t* buf, int16_t x, int16_t y, int16_t transparent) {
    draw(buf, x, y, 9, 199, transparent, true);
}

void mouseinitVESA(const uint8_t* img, uint8_t* save, uint16_t x, uint16_t y) {
    mouseinit();
    mousehide();
    mousesetradiusx(0, 631);
    mousesetradiusy(0, 463);
    mousesetpos(x, y);
    mousestatus();
    getpointersprt(save, static_cast<int16_t>(mousexpos), static_cast<int16_t>(mouseypos));
    showpointersprt(img, static_cast<int16_t>(mousexpos), static_cast<int16_t>(mouseypos), 0);
}

void showmouseVESA(const uint8_t* img, uint8_t* save) {
    showpointersprt(save, static_cast<int16_t>(oldmousex), static_cast<int16_t>(oldmousey), 1000);
    getpointersprt(save, static_cast<int16_t>(mousexpos), static_cast<int16_t>(mouseypos));
    showpointersprt(img, static_cast<int16_t>(mousexpos), static_cast<int16_t>(mouseypos), 0);
}

void mouseoffVESA(const uint8_t* save) {
    showpointersprt(save, static_cast<int16_t>(mousexpos), static_cast<int16_t>(mouseypos), 1000);
}

void mouseonVESA(const uint8_t* img, uint8_t* save) {
    getpointersprt(save, static_cast<int16_t>(mousexpos), static_cast<int16_t>(mouseypos));
    showpointersprt(img, static_cast<int16_t>(mousexpos), static_cast<int16_t>(mouseypos), 0);
}
