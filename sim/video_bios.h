// The video BIOS (INT 10h): BIOS mode set, font information and the VESA
// BIOS Extension 4F00h..4F05h. It keeps its tables in the ROM at C000h and
// programs the VGA devices the way a real BIOS would.
#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/pc.h"
#include "sim/card.h"
#include "sim/memory.h"
#include "sim/vga.h"

namespace sim {

class VideoBios {
public:
    // Where the tables lie in the ROM segment C000h.
    static constexpr uint16_t kRomSeg = 0xC000;
    static constexpr uint16_t kOemOff = 0x0100;    // up to 767 bytes of OEM text
    static constexpr uint16_t kModesOff = 0x0400;  // up to 511 modes and FFFFh
    static constexpr uint16_t kFont8Off = 0x0800;  // 128 glyphs x 8
    static constexpr uint16_t kFont14Off = 0x1000; // 256 glyphs x 14
    static constexpr uint16_t kFont16Off = 0x2000; // 256 glyphs x 16
    static constexpr uint16_t kFont8HiOff = 0x3000;

    VideoBios(Card card, Memory& mem, VideoMemory& vram, Dac& dac, AttributeController& attr,
              DisplayMode& mode);

    void interrupt(PcRegs& r);
    // Power-on with `card` in the slot: its ROM built anew.
    void reset(Card card) {
        card_ = std::move(card);
        gran_bytes_ = 65536;
        std::fill(mem_.rom().begin(), mem_.rom().end(), 0xFF);
        build_rom();
    }
    const Card& card() const { return card_; }

private:
    void build_rom();
    void set_bios_mode(uint8_t mode, bool clear);
    void vbe(PcRegs& r);
    const CardMode* find(uint16_t number) const;
    void put(uint16_t seg, uint16_t off, const uint8_t* p, size_t n);

    Card card_;
    Memory& mem_;
    VideoMemory& vram_;
    Dac& dac_;
    AttributeController& attr_;
    DisplayMode& mode_;
    uint32_t gran_bytes_ = 65536;  // of the mode in use
};

}  // namespace sim
