// Text in the video BIOS's ROM fonts.
#pragma once
#include "platform/pc.h"

extern uint16_t zseg, zoff16, zoff14, zoff8;

void getfont(void);
void charVESA(uint16_t ch, uint8_t height, uint8_t colour, int16_t x, int16_t y);
void textVESA(const char* str, uint8_t height, uint8_t colour, int16_t x, int16_t y);
