// Banked access to the packed-pixel framebuffer through the A000h window.
#pragma once
#include "platform/pc.h"

void setBank(int16_t bank);
void psetVESA(int16_t x, int16_t y, int16_t colour);
int16_t pgetVESA(int16_t x, int16_t y);
void dellineVESA(int16_t y);
// A filled box from (x1, y1) to (x2, y2), both corners included.
void boxVESA(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
