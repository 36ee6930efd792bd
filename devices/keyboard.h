// The key held down, from the keyboard controller, and the BIOS type-ahead
// buffer flush.
#pragma once
#include "platform/pc.h"

extern const uint16_t keybufstart, keybufend;

uint8_t readkey(void);
void delkeybuf(void);
