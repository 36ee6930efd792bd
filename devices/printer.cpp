#include "devices/printer.h"

namespace {
constexpr uint16_t kData = 0x378, kStatus = 0x379, kControl = 0x37A;
}

// Busy/strobe handshake: wait while the printer is busy (status bit 7 low),
// put the byte on the data lines, pulse the strobe (control bit 0).
void prnchar(uint8_t c) {
    while (!(pc_inb(kStatus) & 0x80)) {
    }
    pc_outb(kData, c);
    pc_outb(kControl, static_cast<uint8_t>(pc_inb(kControl) | 0x01));
    pc_outb(kControl, static_cast<uint8_t>(pc_inb(kControl) & ~0x01));
}

void prnstring(const char* s) {
    while (*s) prnchar(static_cast<uint8_t>(*s++));
}
