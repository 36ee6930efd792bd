/*
 * Implements INT 10h for the simulated card. The constructor and reset() write a ROM image into
 * the C000h segment, and interrupt() dispatches on AX to a mode set, a font pointer query or the
 * VBE handler. Both BIOS and VBE mode sets rewrite the shared DisplayMode, move both windows to 0,
 * reload the DAC and unblank the attribute controller. gran_bytes_ carries the set mode's window
 * granularity into later 4F05h calls. VBE replies are copied byte by byte into guest memory at
 * ES:DI.
 */
#include "sim/video_bios.h"

#include <cstring>

#include "sim/font_rom.h"

namespace sim {

VideoBios::VideoBios(Card card, Memory& mem, VideoMemory& vram, Dac& dac,
                     AttributeController& attr, DisplayMode& mode)
    : card_(std::move(card)), mem_(mem), vram_(vram), dac_(dac), attr_(attr), mode_(mode) {
    build_rom();
}

void VideoBios::build_rom() {
    auto& rom = mem_.rom();
    // Option ROM signature, then the ROM's size in 512-byte blocks.
    rom[0] = 0x55;
    rom[1] = 0xAA;
    rom[2] = static_cast<uint8_t>(Memory::kRomSize / 512);
    // Capping at 767 leaves room for the NUL before the mode list at 0400h.
    size_t n = card_.oem.size() < 767 ? card_.oem.size() : 767;
    std::memcpy(&rom[kOemOff], card_.oem.data(), n);
    rom[kOemOff + n] = 0;
    size_t i = 0;
    // Mode numbers are stored little-endian. At most 511 of them fit, so the FFFFh terminator
    // stays below the 8x8 font at 0800h.
    for (; i < card_.modes.size() && i < 511; ++i) {
        rom[kModesOff + 2 * i] = static_cast<uint8_t>(card_.modes[i].number);
        rom[kModesOff + 2 * i + 1] = static_cast<uint8_t>(card_.modes[i].number >> 8);
    }
    rom[kModesOff + 2 * i] = 0xFF;
    rom[kModesOff + 2 * i + 1] = 0xFF;
    // The 8x8 font's first 128 glyphs and its upper 128 glyphs go to separate tables.
    std::memcpy(&rom[kFont8Off], kRomFont8, 1024);
    std::memcpy(&rom[kFont8HiOff], kRomFont8 + 1024, 1024);
    std::memcpy(&rom[kFont14Off], kRomFont14, 256 * 14);
    std::memcpy(&rom[kFont16Off], kRomFont16, 256 * 16);
}

// The offset is truncated to 16 bits, so a block that runs past FFFFh continues at offset 0 of the
// same segment.
void VideoBios::put(uint16_t seg, uint16_t off, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        mem_.write(Memory::linear(seg, static_cast<uint16_t>(off + i)), p[i]);
}

const CardMode* VideoBios::find(uint16_t number) const {
    for (const auto& m : card_.modes)
        if (m.number == number) return &m;
    return nullptr;
}

// AH=00h: only the 80 x 25 colour text mode and mode 13h are graphics-free
// enough to matter here; every BIOS mode reloads the DAC and turns the
// picture on.
void VideoBios::set_bios_mode(uint8_t m, bool clear) {
    if (m == 0x13) mode_ = {true, 320, 200, 320, 0x13};
    else mode_ = {false, 0, 0, 0, m};
    gran_bytes_ = 65536;
    vram_.set_window(0, 0);
    vram_.set_window(1, 0);
    if (clear) vram_.clear();
    dac_.load_default();
    attr_.enable();
}

void VideoBios::interrupt(PcRegs& r) {
    uint8_t ah = r.ax >> 8, al = r.ax & 0xFF;
    if (ah == 0x00) {
        // Bit 7 of AL set keeps video memory uncleared.
        set_bios_mode(al & 0x7F, !(al & 0x80));
    } else if (r.ax == 0x1130) {
        uint8_t bh = r.bx >> 8;
        r.es = kRomSeg;
        // BH picks the font table. Any unlisted value returns the 8x16 one.
        switch (bh) {
            case 2: r.bp = kFont14Off; r.cx = 14; break;
            case 3: r.bp = kFont8Off; r.cx = 8; break;
            case 4: r.bp = kFont8HiOff; r.cx = 8; break;
            case 6: r.bp = kFont16Off; r.cx = 16; break;
            default: r.bp = kFont16Off; r.cx = 16; break;
        }
        r.dx = 24;  // rows on screen minus one
    } else if (ah == 0x4F) {
        if (card_.vbe) vbe(r);  // without a VBE, AX comes back unchanged
    }
}

void VideoBios::vbe(PcRegs& r) {
    uint8_t info[256] = {};
    switch (r.ax & 0xFF) {
        case 0x00: {
            std::memcpy(info, "VESA", 4);
            info[4] = static_cast<uint8_t>(card_.version);
            info[5] = static_cast<uint8_t>(card_.version >> 8);
            // Each far pointer is written offset first, then segment, both pointing into the ROM
            // tables.
            info[6] = kOemOff & 0xFF; info[7] = kOemOff >> 8;
            info[8] = kRomSeg & 0xFF; info[9] = kRomSeg >> 8;
            info[14] = kModesOff & 0xFF; info[15] = kModesOff >> 8;
            info[16] = kRomSeg & 0xFF; info[17] = kRomSeg >> 8;
            // Memory is reported in 64 KB blocks, so 1 MB gives 16.
            uint16_t blocks = static_cast<uint16_t>(card_.memory_bytes >> 16);
            info[18] = static_cast<uint8_t>(blocks); info[19] = static_cast<uint8_t>(blocks >> 8);
            put(r.es, r.di, info, 256);
            r.ax = 0x004F;
            break;
        }
        case 0x01: {
            // Below 100h a number is a VGA mode, which 4F02h sets as such:
            // no VBE information for it, whatever the card's list says.
            uint16_t number = r.cx & 0x3FFF;
            const CardMode* m = number < 0x100 ? nullptr : find(number);
            if (!m) { r.ax = 0x014F; break; }
            auto w16 = [&](int off, uint16_t v) {
                info[off] = static_cast<uint8_t>(v);
                info[off + 1] = static_cast<uint8_t>(v >> 8);
            };
            w16(0, m->attributes);
            info[2] = 0x07;  // window A: exists, readable, writable
            info[3] = 0x00;
            w16(4, m->granularity_kb);
            w16(6, m->window_kb);
            w16(8, 0xA000);
            w16(16, m->bytes_per_line);
            w16(18, m->xres);
            w16(20, m->yres);
            info[22] = 8;
            info[23] = 16;
            info[24] = m->planes;
            info[25] = m->bits_per_pixel;
            uint32_t need = static_cast<uint32_t>(m->bytes_per_line) * m->yres;
            // For 672 bytes per line and 480 lines, 322560 bytes rounds up to 5 blocks of 64 KB. A
            // zero size still reports 1.
            info[26] = static_cast<uint8_t>(need ? (need + 65535) / 65536 : 1);
            info[27] = m->memory_model;
            info[28] = 64;
            info[29] = 0;
            info[30] = 1;
            put(r.es, r.di, info, 256);
            r.ax = 0x004F;
            break;
        }
        case 0x02: {
            // Masking bits 14 and 15 off leaves 3DFFh as 3DFFh. Bit 15 alone decides whether
            // memory is cleared.
            uint16_t number = r.bx & 0x3FFF;  // the mode as 4F01h looks it up
            bool clear = !(r.bx & 0x8000);
            if (number < 0x100) { set_bios_mode(static_cast<uint8_t>(number), clear); r.ax = 0x004F; break; }
            const CardMode* m = find(number);
            if (!m) { r.ax = 0x014F; break; }
            mode_ = {true, m->xres, m->yres, m->bytes_per_line, number};
            // A granularity of 0 is taken as 64 KB, so the 4F05h multiply and divide never use
            // zero.
            gran_bytes_ = (m->granularity_kb ? m->granularity_kb : 64) * 1024u;
            vram_.set_window(0, 0);
            vram_.set_window(1, 0);
            if (clear) vram_.clear();
            dac_.load_default();
            attr_.enable();
            r.ax = 0x004F;
            break;
        }
        case 0x03:
            r.bx = mode_.number;
            r.ax = 0x004F;
            break;
        case 0x05: {
            int win = r.bx & 0xFF;
            if (win > 1) { r.ax = 0x014F; break; }
            // With BH = 0, DX counts granules: with 4 KB granularity, DX = 3 places the window at
            // byte 12288. Otherwise the position is read back in the same units.
            if ((r.bx >> 8) == 0) vram_.set_window(win, r.dx * gran_bytes_);
            else r.dx = static_cast<uint16_t>(vram_.window(win) / gran_bytes_);
            r.ax = 0x004F;
            break;
        }
        default:
            r.ax = 0x014F;
            break;
    }
}

}  // namespace sim
