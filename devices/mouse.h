// The mouse driver (INT 33h) and the mouse state of the last poll.
#pragma once
#include "platform/pc.h"

extern uint8_t mousetastleft, mousetastright, mousetastmid;
extern uint16_t mousexpos, mouseypos, oldmousex, oldmousey;

void mouseinit(void);
void mouseshow(void);
void mousehide(void);
void mousesetradiusx(uint16_t min, uint16_t max);
void mousesetradiusy(uint16_t min, uint16_t max);
void mousesetpos(uint16_t x, uint16_t y);
void mousestatus(void);
