// The VGA DAC palette, fades, retrace wait and picture blanking.
#pragma once
#include "platform/pc.h"

// Each component is a 6-bit DAC value, 0..63.
void setpal(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Fills 768 bytes: red, green and blue for entries 0..255, in order.
void getpal(uint8_t* pal);
void blackscreen(void);
void fadein(const uint8_t* pal);
void fadeout(const uint8_t* pal);
void fadeincol(const uint8_t* pal, uint8_t index);
void fadeoutcol(const uint8_t* pal, uint8_t index);
void restorecol(const uint8_t* pal, uint8_t index);
void restorepal(const uint8_t* pal);
void waitretrace(void);
void screenoff(void);
void screenon(void);
// Waits high:low microseconds as one 32-bit count, using the BIOS.
void mydelay(uint16_t high, uint16_t low);
