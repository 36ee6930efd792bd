// Sprite blocks and the software mouse pointer.
#pragma once
#include "platform/pc.h"

void getsprt(uint8_t* buf, int16_t x, int16_t y, uint16_t w, uint16_t n);
void showsprt(const uint8_t* buf, int16_t x, int16_t y, uint16_t w, uint16_t n, int16_t transparent);
void mouseinitVESA(const uint8_t* img, uint8_t* save, uint16_t x, uint16_t y);
void showmouseVESA(const uint8_t* img, uint8_t* save);
