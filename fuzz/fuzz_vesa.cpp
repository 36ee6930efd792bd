// Arbitrary emulated cards: choosing the 640 x 480 x 8 mode (or refusing),
// banked pixel access in it, and the mode list of the diagnostic.
#include <cstring>
#include <string>

#include "fuzz/common.h"
#include "vesa/banked.h"
#include "vesa/modes.h"

namespace {

// Reads the fuzz input front to back; once it runs out every read gives 0, so a short input still
// yields a whole card, padded with zeros.
struct Input {
    const uint8_t* d;
    size_t n, i = 0;
    uint8_t u8() { return i < n ? d[i++] : 0; }
    uint16_t u16() {
        // The low byte is read in its own statement because the order of two u8() calls in one
        // expression is unspecified; this fixes little-endian order, so bytes 34h, 12h give 1234h.
        uint8_t lo = u8();
        return static_cast<uint16_t>(lo | u8() << 8);
    }
};

// Indexed by bits 1 to 3 of the flags byte, so a zero flags byte gives 1 MB; the zero and the
// small sizes give cards too small for the mode.
const uint32_t kMemory[8] = {1u << 20, 0, 32u << 10, 64u << 10, 256u << 10, 512u << 10, 2u << 20, 4u << 20};

// The layout that card() in make_seeds.cpp writes: a flags byte, the version, an OEM length byte
// and that many OEM bytes, a mode count, then 17 bytes per mode in field order.
sim::Card card_from(Input& in) {
    sim::Card c;
    uint8_t flags = in.u8();
    c.vbe = !(flags & 1);
    c.version = in.u16();
    c.memory_bytes = kMemory[(flags >> 1) & 7];
    // Bit 4 of the flags adds 256 to the length: with bit 4 set and a length byte of 2Ch the name
    // is 300 bytes; with FFh it would be 511, cut to 300.
    size_t oem = in.u8() | (flags & 0x10 ? 0x100 : 0);
    if (oem > 300) oem = 300;
    c.oem.clear();
    for (size_t i = 0; i < oem; ++i) c.oem.push_back(static_cast<char>(in.u8()));
    // At most 23 modes per card.
    int modes = in.u8() % 24;
    for (int i = 0; i < modes; ++i) {
        sim::CardMode m{};
        m.number = in.u16();
        m.attributes = in.u16();
        m.memory_model = in.u8();
        m.bits_per_pixel = in.u8();
        m.planes = in.u8();
        m.xres = in.u16();
        m.yres = in.u16();
        m.bytes_per_line = in.u16();
        m.granularity_kb = in.u16();
        m.window_kb = in.u16();
        c.modes.push_back(m);
    }
    return c;
}

// The modes the program walks: the card's list up to FFFFh, each looked up
// by its number as the BIOS does.
std::vector<const sim::CardMode*> listed(const sim::Card& c) {
    std::vector<const sim::CardMode*> out;
    // The list ends at FFFFh, at the end of the card's modes, or after 511 entries, whichever
    // comes first.
    for (size_t i = 0; i < c.modes.size() && i < 511; ++i) {
        uint16_t number = c.modes[i].number;
        if (number == 0xFFFF) break;
        const sim::CardMode* found = nullptr;
        // A number with bit 15 set is negative as int16_t and finds nothing; bit 14 is masked off.
        // So 4101h finds mode 101h, while 4012h masks to 12h, below 100h, and finds nothing. When
        // numbers repeat, the first such mode wins.
        if (static_cast<int16_t>(number) >= 0x100 && (number & 0x3FFF) >= 0x100)
            for (const auto& m : c.modes)
                if (m.number == (number & 0x3FFF)) { found = &m; break; }
        // A number that finds no mode still takes its place, as a null entry, which usable() and
        // fits() turn down.
        out.push_back(found);
    }
    return out;
}

// The modes the diagnostic counts: supported (attribute bit 0), VBE memory model 4 (packed pixel),
// 8 bits per pixel, one plane.
bool usable(const sim::CardMode* m) {
    return m && (m->attributes & 1) && m->memory_model == 4 && m->bits_per_pixel == 8 && m->planes == 1;
}

// Granularity must be a power of two from 1 to 64 KB: 16 passes since 16 & 15 is 0, 24 fails since
// 24 & 23 is 16, and 0 fails the first test.
bool fits(const sim::CardMode* m) {
    if (!usable(m)) return false;
    uint16_t g = m->granularity_kb;
    return m->xres == 640 && m->yres == 480 && g >= 1 && g <= 64 && (g & (g - 1)) == 0 &&
           m->window_kb >= 64;
}

// Where the program's banked access to offset `off` lands in video memory.
uint64_t landing(int32_t off, const sim::CardMode& m) {
    // Bits 16 and up of the offset are 64 KB banks, shifted by bankShift into granules; the
    // uint16_t cast drops what a 16-bit bank number cannot hold. With bankShift 2 and granularity
    // 16, offset 12345h gives 4 * 16 * 1024 + 2345h.
    uint16_t pos = static_cast<uint16_t>(static_cast<uint16_t>(off >> 16) << bankShift);
    return static_cast<uint64_t>(pos) * m.granularity_kb * 1024 + static_cast<uint16_t>(off);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    sim::Card card = card_from(in);
    std::vector<const sim::CardMode*> walk = listed(card);
    const sim::CardMode* want = nullptr;
    size_t listed_usable = 0;
    for (const sim::CardMode* m : walk) {
        if (usable(m)) ++listed_usable;
        if (!want && fits(m)) want = m;
    }
    // Without VBE no mode can be chosen, so the program must exit.
    if (!card.vbe) want = nullptr;

    {
        sim::Machine& m = fz::machine(card);
        bool exited = false;
        try {
            initVESAgrph(640, 480);
        } catch (const sim::ProgramExit& e) {
            FZ_CHECK(e.status == 1);
            exited = true;
        }
        std::string console = m.take_console();
        // The program exits, with status 1, exactly when no mode fits.
        FZ_CHECK(exited == (want == nullptr));
        if (exited) {
            FZ_CHECK(console == (card.vbe ? "Kritischer Fehler: Geeigneter Video-Modus wurde nicht gefunden\n"
                                          : "Kritischer Fehler: Kein VESA-Treiber gefunden\n"));
        } else {
            FZ_CHECK(console.empty());
            FZ_CHECK(m.mode.graphics && m.mode.width == 640 && m.mode.height == 480);
            FZ_CHECK(m.mode.pitch == want->bytes_per_line);
            FZ_CHECK(bytesperline == static_cast<int16_t>(want->bytes_per_line));
            auto& vram = m.vram.bytes();
            static std::vector<uint8_t> before;  // kept: megabytes a time
            // Each of four operations takes six input bytes: kind, x, y, colour. Once the input
            // runs out, all of these read 0, which gives psetVESA(0, 0, 0).
            for (int op = 0; op < 4; ++op) {
                uint8_t kind = in.u8();
                int16_t x = static_cast<int16_t>(in.u16()), y = static_cast<int16_t>(in.u16());
                uint8_t colour = in.u8();
                // The expected effect is applied to a copy, and all of video memory is compared,
                // so a write anywhere else also fails.
                before = vram;
                if (kind & 1) {
                    dellineVESA(y);
                    for (int16_t i = 0; i < 640; ++i) {
                        int32_t off = static_cast<int32_t>(y) * bytesperline + i;
                        if (off < 0) continue;
                        uint64_t a = landing(off, *want);
                        if (a < before.size()) before[a] = 0;
                    }
                    FZ_CHECK(vram == before);
                } else {
                    psetVESA(x, y, colour);
                    int32_t off = static_cast<int32_t>(y) * bytesperline + x;
                    // A negative offset is modelled as writing nothing: UINT64_MAX is never below
                    // the size.
                    uint64_t a = off < 0 ? UINT64_MAX : landing(off, *want);
                    if (a < before.size()) before[a] = colour;
                    FZ_CHECK(vram == before);
                    int16_t got = pgetVESA(x, y);
                    // A pixel in memory reads back sign-extended (colour 90h gives -112), a
                    // negative offset reads 0, and one past memory reads -1.
                    int16_t expect = a < vram.size() ? static_cast<int8_t>(colour) : off < 0 ? 0 : -1;
                    FZ_CHECK(got == expect);
                }
            }
        }
    }

    {
        sim::Machine& m = fz::machine(card);
        // Enter (make code 1Ch) is already down, so the diagnostic's wait for a key ends.
        m.keyboard.press(0x1C, false, 0);
        int status = 0;
        try {
            availableModes();
        } catch (const sim::ProgramExit& e) {
            status = e.status;
        }
        FZ_CHECK(status == 1);
        std::string console = m.take_console();
        if (!card.vbe) {
            FZ_CHECK(console == "Kritischer Fehler: Kein VESA-Treiber gefunden\n");
        } else {
            std::string oem = card.oem.substr(0, 255);
            // The name as the program sees it: at most 255 bytes, and cut at the first NUL.
            oem = oem.substr(0, std::strlen(oem.c_str()));
            char head[64];
            // Only the low nibble gives the minor version: 0102h prints 1.2, and 0213h prints 2.3.
            std::snprintf(head, sizeof head, "VESA VBE Version %d.%d gefunden (", card.version >> 8,
                          card.version & 0x0F);
            std::string expect = head + oem + ")\n\nVorhandene 256-Farben-Video-Modi:\n";
            FZ_CHECK(console.compare(0, expect.size(), expect) == 0);
            size_t lines = 0;
            // One line per usable listed mode follows the header.
            for (size_t p = expect.size(); p < console.size(); ++p) lines += console[p] == '\n';
            FZ_CHECK(lines == listed_usable);
        }
    }
    return 0;
}
