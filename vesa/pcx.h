// 256-colour PCX pictures: onto the screen, or into a sprite buffer.
#pragma once
#include "platform/pc.h"

extern uint8_t pcxpal[768];

void loadpcxVESA(const char* name, uint8_t paltype, int16_t x0, int16_t y0);
// Decodes into `buffer` of `size` bytes; never writes past it.
void loadpcxsprt(const char* name, uint8_t* buffer, uint16_t size);
