// The viewer: its state for one run, and the steps its loop is made of.
#pragma once
#include "platform/pc.h"
#include "viewer/limits.h"

// State of one viewer run; tviewtm sets it up anew each time.
extern uint8_t textlines[kMaxLines][kLineBytes];
extern int16_t lastline;
extern uint16_t pagetop, pageend;
extern uint8_t pointerimg[200];
extern uint8_t saveunder[200];

void tviewtm(const char* name);

// Reads the text stream into textlines and sets lastline.
void readtext(PcFile* f);

// After a button's flash: waits until the mouse button and every key are
// let go (the pointer follows), empties the key buffer and gives the
// buttons their colour back.
void waitrelease(void);

// markup.cpp
void tvtexttm(const uint8_t* line, uint8_t row);
void drawpage(uint16_t k);

// paging.cpp: the forward and back tests and commands of one pass.
bool pageforwardtest(uint8_t key);
bool pagebacktest(uint8_t key);
void pagecommand(bool forward);

// printout.cpp: the print test and command of one pass.
bool printtest(uint8_t key);
void printout(void);
void prnwumastr(const uint8_t* line);
