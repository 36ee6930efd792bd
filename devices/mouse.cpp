/*
 * Wraps the INT 33h mouse driver: each call loads AX, CX and DX and raises the interrupt.
 * mousestatus polls the buttons and position into the globals.
 */
#include "devices/mouse.h"

uint8_t mousetastleft, mousetastright, mousetastmid;
uint16_t mousexpos, mouseypos, oldmousex, oldmousey;

namespace {
PcRegs call(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
    PcRegs r{};
    r.ax = ax;
    r.cx = cx;
    r.dx = dx;
    pc_int(0x33, &r);
    return r;
}
}  // namespace

void mouseinit(void) { call(0x0000); }
void mouseshow(void) { call(0x0001); }
void mousehide(void) { call(0x0002); }
void mousesetradiusx(uint16_t min, uint16_t max) { call(0x0007, min, max); }
void mousesetradiusy(uint16_t min, uint16_t max) { call(0x0008, min, max); }
void mousesetpos(uint16_t x, uint16_t y) { call(0x0004, x, y); }

void mousestatus(void) {
    PcRegs r = call(0x0003);
    // Copied before the new position is stored, so oldmousex/oldmousey hold the previous poll's
    // position; the other order would make both pairs equal.
    oldmousex = mousexpos;
    oldmousey = mouseypos;
    // BX holds one bit per button: bit 0 left, 1 right, 2 middle. For example, BX = 5 sets left
    // and middle to 1.
    mousetastleft = r.bx & 1;
    mousetastright = (r.bx >> 1) & 1;
    mousetastmid = (r.bx >> 2) & 1;
    mousexpos = r.cx;
    mouseypos = r.dx;
}
