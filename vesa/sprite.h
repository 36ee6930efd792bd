// Sprite blocks and the software mouse pointer.
#pragma once
#include "platform/pc.h"

// A block of n + 1 bytes, w + 1 to a row, from or onto the screen; not
// clipped.
void getsprt(uint8_t* buf, int16_t x, int16_t y, uint16_t w, uint16_t n);
void showsprt(const uint8_t* buf, int16_t x, int16_t y, uint16_t w, uint16_t n, int16_t transparent);
// The 10 x 20 pointer block, clipped to the screen.
void getpointersprt(uint8_t* save, int16_t x, int16_t y);
void showpointersprt(const uint8_t* buf, int16_t x, int16_t y, int16_t transparent);
void mouseinitVESA(const uint8_t* img, uint8_t* save, uint16_t x, uint16_t y);
void showmouseVESA(const uint8_t* img, uint8_t* save);
// Takes the pointer off the screen (its saved background back where it was
// last drawn) and puts it on again there, saving anew: drawing under the
// pointer goes between the two, so no pointer pixel is saved as background.
void mouseoffVESA(const uint8_t* save);
void mouseonVESA(const uint8_t* img, uint8_t* save);
