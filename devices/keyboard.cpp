#include "devices/keyboard.h"

const uint16_t keybufstart = 0x001A;  // BDA: head of the type-ahead buffer
const uint16_t keybufend = 0x001C;    // BDA: its tail

// Port 60h holds the last byte the keyboard sent: a make code while the key
// is down, and a byte with bit 7 set (break code, E0h prefix) otherwise.
uint8_t readkey(void) {
    uint8_t b = pc_inb(0x60);
    return (b & 0x80) ? 0 : b;
}

// Head = tail empties the buffer; interrupts are off so that IRQ 1 cannot
// store a key between the read and the write.
void delkeybuf(void) {
    pc_cli();
    pc_pokew(0x0040, keybufstart, pc_peekw(0x0040, keybufend));
    pc_sti();
}

uint16_t getkeybuf(void) {
    PcRegs r{};
    r.ax = 0x0100;  // is a keystroke waiting? (ZF clear: yes)
    pc_int(0x16, &r);
    if (r.flags & 0x40) return 0;
    r = PcRegs{};
    r.ax = 0x0000;  // take it
    pc_int(0x16, &r);
    return r.ax;
}
