// The key held down, from the keyboard controller, and the BIOS type-ahead
// buffer flush.
#pragma once
#include "platform/pc.h"

extern const uint16_t keybufstart, keybufend;

uint8_t readkey(void);
void delkeybuf(void);
// Takes the next keystroke out of the BIOS type-ahead buffer (INT 16h):
// its scan code in the high byte, its character in the low one; 0 when the
// buffer is empty. Every press and every repeat of a held key is one.
uint16_t getkeybuf(void);
