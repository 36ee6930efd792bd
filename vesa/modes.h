// VESA mode discovery and setup, and the display state it fills.
#pragma once
#include "platform/pc.h"

extern int16_t xres, yres, bytesperline;
extern uint16_t bankShift;
extern int16_t curBank;
extern PcFar screenPtr;
extern uint16_t oldMode;

extern uint8_t VbeInfoBlock[256];
extern uint8_t ModeInfoBlock[256];
extern char mystr[256];

// A 16-bit little-endian field of a VBE information block.
inline uint16_t word_at(const uint8_t* b, int off) {
    return static_cast<uint16_t>(b[off] | b[off + 1] << 8);
}

int16_t getVbeInfo(void);
int16_t getModeInfo(uint16_t mode);
void setVBEMode(uint16_t mode);
uint16_t getVBEMode(void);
void screen(uint16_t mode);
void initVESAgrph(int16_t wantx, int16_t wanty);
[[noreturn]] void availableModes(void);
char* get_str(PcFar text);
