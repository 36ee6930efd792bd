/*
 * Finds a VESA mode with the wanted resolution, 8-bit packed pixels and a 64-KB window at A000h,
 * sets it, and records the shared display state that the banked pixel routines read. Each query
 * fills one of the shared 256-byte blocks through INT 10h, and word_at then reads fields from it,
 * so a later query overwrites what an earlier one left. initVESAgrph must run before any pixel
 * routine uses the state.
 */
#include "vesa/modes.h"

int16_t xres, yres, bytesperline;
uint16_t bankShift;
int16_t curBank;
PcFar screenPtr;
uint16_t oldMode;

uint8_t VbeInfoBlock[256];
uint8_t ModeInfoBlock[256];
char mystr[256];

namespace {

// Only loads AX; the caller adds the other registers and makes the interrupt itself.
PcRegs vbe_call(uint16_t ax) {
    PcRegs r{};
    r.ax = ax;
    return r;
}

// The display state describes a 64-KB window at A000h moved in steps of
// 1..64 KB; a mode that needs anything else is passed over.
bool window_fits(void) {
    uint16_t gran = word_at(ModeInfoBlock, 4);
    uint16_t size = word_at(ModeInfoBlock, 6);
    uint16_t seg = word_at(ModeInfoBlock, 8);
    bool pow2 = gran >= 1 && gran <= 64 && (gran & (gran - 1)) == 0;
    return pow2 && size >= 64 && seg == 0xA000;
}

}  // namespace

int16_t getVbeInfo(void) {
    PcRegs r = vbe_call(0x4F00);
    PcFar a = pc_bufaddr(VbeInfoBlock, sizeof VbeInfoBlock);
    r.es = a.seg;
    r.di = a.off;
    pc_int(0x10, &r);
    return r.ax == 0x004F;
}

int16_t getModeInfo(uint16_t mode) {
    // The signed cast rejects modes below 100h and also any mode with bit 15 set, which reads as
    // negative.
    if (static_cast<int16_t>(mode) < 0x100) return 0;
    PcRegs r = vbe_call(0x4F01);
    PcFar a = pc_bufaddr(ModeInfoBlock, sizeof ModeInfoBlock);
    r.cx = mode;
    r.es = a.seg;
    r.di = a.off;
    pc_int(0x10, &r);
    if (r.ax != 0x004F) return 0;
    // Each check must pass: the mode is supported (attribute bit 0), uses memory model 4 (packed
    // pixel), has 8 bits per pixel and has one plane.
    if (!(word_at(ModeInfoBlock, 0) & 1)) return 0;
    if (ModeInfoBlock[27] != 4) return 0;
    if (ModeInfoBlock[25] != 8) return 0;
    if (ModeInfoBlock[24] != 1) return 0;
    return 1;
}

void setVBEMode(uint16_t mode) {
    PcRegs r = vbe_call(0x4F02);
    r.bx = mode;
    pc_int(0x10, &r);
}

uint16_t getVBEMode(void) {
    PcRegs r = vbe_call(0x4F03);
    pc_int(0x10, &r);
    return r.bx;
}

// AX takes the mode as it is, so a mode below 100h leaves AH at 0, which is the BIOS set-mode
// call.
void screen(uint16_t mode) {
    PcRegs r{};
    r.ax = mode;
    pc_int(0x10, &r);
}

void initVESAgrph(int16_t wantx, int16_t wanty) {
    if (!getVbeInfo()) {
        pc_printf("Kritischer Fehler: Kein VESA-Treiber gefunden\n");
        pc_exit(1);
    }
    uint16_t seg = word_at(VbeInfoBlock, 16), off = word_at(VbeInfoBlock, 14);
    // The mode list's far pointer sits at offsets 14 and 16, the list ends with FFFFh, and the
    // first mode that fits wins.
    for (;; off = static_cast<uint16_t>(off + 2)) {
        uint16_t mode = pc_peekw(seg, off);
        if (mode == 0xFFFF) break;
        if (!getModeInfo(mode)) continue;
        if (static_cast<int16_t>(word_at(ModeInfoBlock, 18)) != wantx) continue;
        if (static_cast<int16_t>(word_at(ModeInfoBlock, 20)) != wanty) continue;
        if (!window_fits()) continue;
        xres = wantx;
        yres = wanty;
        bytesperline = static_cast<int16_t>(word_at(ModeInfoBlock, 16));
        uint16_t gran = word_at(ModeInfoBlock, 4);
        // The granularity is in KB and, by window_fits, a power of two up to 64, so the loop ends:
        // 4 KB gives shift 4, and bank 1 (64 KB) becomes window position 16.
        for (bankShift = 0; (64 >> bankShift) != gran; ++bankShift) {
        }
        // No real bank is -1, so the first pixel always programs the window.
        curBank = -1;
        screenPtr = PcFar{0xA000, 0x0000};
        oldMode = getVBEMode();
        setVBEMode(mode);
        return;
    }
    pc_printf("Kritischer Fehler: Geeigneter Video-Modus wurde nicht gefunden\n");
    pc_exit(1);
}

void availableModes(void) {
    if (!getVbeInfo()) {
        pc_printf("Kritischer Fehler: Kein VESA-Treiber gefunden\n");
        pc_getch();
        pc_exit(1);
    }
    uint16_t version = word_at(VbeInfoBlock, 4);
    get_str(PcFar{word_at(VbeInfoBlock, 8), word_at(VbeInfoBlock, 6)});
    // The major version is the high byte, and only the low nibble of the minor version is shown.
    pc_printf("VESA VBE Version %d.%d gefunden (%s)\n\n", version >> 8, version & 0x0F, mystr);
    pc_printf("Vorhandene 256-Farben-Video-Modi:\n");
    uint16_t seg = word_at(VbeInfoBlock, 16), off = word_at(VbeInfoBlock, 14);
    for (;; off = static_cast<uint16_t>(off + 2)) {
        uint16_t mode = pc_peekw(seg, off);
        if (mode == 0xFFFF) break;
        if (!getModeInfo(mode)) continue;
        pc_printf("    %4d x %4d, %d Bits pro Pixel Farbtiefe\n", word_at(ModeInfoBlock, 18),
                  word_at(ModeInfoBlock, 20), ModeInfoBlock[25]);
    }
    pc_getch();
    pc_exit(1);
}

// Copies at most 255 bytes into the shared mystr, which the next call overwrites.
char* get_str(PcFar text) {
    int i = 0;
    for (; i < 255; ++i) {
        char c = static_cast<char>(pc_peekb(text.seg, static_cast<uint16_t>(text.off + i)));
        if (c == 0) break;
        mystr[i] = c;
    }
    mystr[i] = 0;
    return mystr;
}
