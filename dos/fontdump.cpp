// Writes the video BIOS's ROM fonts, as INT 10h AX=1130h finds them, to
// FONT16.BIN (8 x 16), FONT14.BIN (8 x 14) and FONT8.BIN (8 x 8, 0..127):
// the e2e test gives DOSBox's glyphs to the emulated PC it compares with.
#include "dos/dos.h"
#include "platform/pc.h"

namespace {

uint8_t g_buf[4096];

bool dump(uint8_t which, uint16_t bytes, const char* name) {
    PcRegs r{};
    r.ax = 0x1130;
    r.bx = static_cast<uint16_t>(which << 8);
    pc_int(0x10, &r);
    for (uint16_t i = 0; i < bytes; ++i) g_buf[i] = pc_peekb(r.es, static_cast<uint16_t>(r.bp + i));
    PcRegs c{};
    c.ax = 0x3C00;  // create, normal attributes
    c.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
    c.es = dos_ds();
    __dos_int21(&c);
    if (dos_carry(c)) return false;
    PcRegs w{};
    w.ax = 0x4000;
    w.bx = c.ax;
    w.cx = bytes;
    w.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(g_buf));
    w.es = dos_ds();
    __dos_int21(&w);
    PcRegs z{};
    z.ax = 0x3E00;
    z.bx = c.ax;
    z.es = dos_ds();
    __dos_int21(&z);
    return !dos_carry(w) && w.ax == bytes;
}

}  // namespace

int main(int, char**) {
    bool ok = dump(6, 4096, "FONT16.BIN") && dump(2, 3584, "FONT14.BIN") && dump(3, 1024, "FONT8.BIN");
    if (!ok) pc_printf("FONTDUMP: cannot write the font files\n");
    return ok ? 0 : 1;
}
