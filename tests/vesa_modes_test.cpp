// Finding and setting the 640 x 480 mode on cards of different make.
#include <gtest/gtest.h>

#include "tests/support/support.h"
#include "vesa/banked.h"
#include "vesa/modes.h"

namespace {

// Builds an 8-bit mode that the cases treat as usable when it is 640 x 480. The width also goes in
// as the eighth field, which is why the chosen mode's bytesperline is 640. gran is the granularity
// in KB, and the last field is the 64 KB window. Each case makes a mode unusable by changing one
// of these.
sim::CardMode m8(uint16_t n, uint16_t x, uint16_t y, uint16_t gran = 64) {
    return {n, 0x1B, 4, 8, 1, x, y, x, gran, 64};
}

struct Outcome {
    int status = 0;  // 0: returned
    std::string console;
};

// Runs the 640 x 480 setup and turns a sim::ProgramExit into a status, so a failing setup ends
// this call rather than the test. The console is taken on both paths, so a failure's message is
// captured too.
Outcome setup(tt::Bound& b) {
    Outcome o;
    try {
        initVESAgrph(640, 480);
    } catch (const sim::ProgramExit& e) {
        o.status = e.status;
    }
    o.console = b.m.take_console();
    return o;
}

// Modes passed over: planar, unsupported, not 8 bits, of another size,
// numbered below 100h or with bit 15 set (never asked about: only the one
// mode is described by 4F01h), a listed number that is a VGA mode with bit
// 14 set (4F02h would set the VGA mode, so 4F01h describes no such mode even
// where the card lists one numbered 12h: found by the fuzzer), and an odd
// granularity or a window below 64 KB.
TEST(VesaModesSetup, TakesTheFirstUsablePackedPixelModeOfTheSize) {
    // A granularity of 3 KB, or a window of 32 KB, each make an otherwise usable 640 x 480 mode be
    // passed over, so the 0x101 after them is picked.
    sim::CardMode odd = m8(0x110, 640, 480, 3), small = m8(0x111, 640, 480);
    small.window_kb = 32;
    struct Case {
        const char* what;
        std::vector<sim::CardMode> modes;
        uint16_t chosen;
        size_t described = 0;  // 4F01h calls, when counted
    } cases[] = {
        {"planar first", {{0x112, 0x1F, 3, 4, 4, 640, 480, 80}, m8(0x101, 640, 480)}, 0x101},
        {"two usable", {m8(0x100, 640, 400), m8(0x110, 640, 480), m8(0x101, 640, 480)}, 0x110},
        {"unsupported", {{0x120, 0x1A, 4, 8, 1, 640, 480, 640}, m8(0x121, 640, 480)}, 0x121},
        {"15-bit colour", {{0x130, 0x1B, 6, 15, 1, 640, 480, 1280}, m8(0x101, 640, 480)}, 0x101},
        {"below 100h, bit 15", {m8(0x0013, 640, 480), m8(0x8101, 640, 480), m8(0x101, 640, 480)}, 0x101, 1},
        {"a VGA mode with bit 14", {m8(0x4012, 320, 200), m8(0x0012, 640, 480), m8(0x101, 640, 480)}, 0x101},
        {"odd granularity, small window", {odd, small, m8(0x101, 640, 480)}, 0x101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Card card;
        card.modes = c.modes;
        tt::Bound b(card);
        b.m.record.enabled = true;
        Outcome o = setup(b);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(b.m.mode.number, c.chosen);
        EXPECT_TRUE(b.m.mode.graphics);
        // Setup keeps the mode that was in force before the switch, and a fresh simulated card
        // starts in text mode 3.
        EXPECT_EQ(oldMode, 3);
        // No bank is selected after setup, so the first pixel write must switch banks, which is
        // where the two 4F05h calls in the granularity test come from.
        EXPECT_EQ(curBank, -1);
        EXPECT_EQ(bytesperline, 640);
        // Only the bit-15 case counts the calls: 0x0013 and 0x8101 are never described, so the one
        // 4F01h call is for 0x101.
        if (c.described) {
            EXPECT_EQ(b.m.record.calls(0x10, 0x4F01), c.described);
        }
    }
}

// Each failure exits with 1 and prints while still in the starting mode: no 4F02h switch and no AX
// = 0003h set happens, and graphics stays off.
TEST(VesaModesSetup, FailuresPrintInTheStartingModeAndSetNothing) {
    sim::Card none;
    none.modes = {};
    sim::Card novbe = sim::Card::standard();
    novbe.vbe = false;
    sim::Card wrong;
    // Modes exist here, but none is 640 x 480, which gives the same message as an empty list.
    wrong.modes = {m8(0x100, 640, 400), m8(0x103, 800, 600)};
    struct Case {
        sim::Card card;
        const char* message;
    } cases[] = {
        {none, "Kritischer Fehler: Geeigneter Video-Modus wurde nicht gefunden\n"},
        {wrong, "Kritischer Fehler: Geeigneter Video-Modus wurde nicht gefunden\n"},
        {novbe, "Kritischer Fehler: Kein VESA-Treiber gefunden\n"},
    };
    for (auto& c : cases) {
        tt::Bound b(c.card);
        b.m.record.enabled = true;
        Outcome o = setup(b);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.console, c.message);
        EXPECT_EQ(b.m.record.calls(0x10, 0x4F02), 0u);
        EXPECT_EQ(b.m.record.calls(0x10, 0x0003), 0u);
        EXPECT_FALSE(b.m.mode.graphics);
    }
}

// The shift is log2(64 / granularity), and a bank number is shifted left by it to give the window
// position: for 16 KB, 64 / 16 = 4 gives shift 2, and bank 4 is written as 4 << 2 = 16.
TEST(VesaModesSetup, GranularityGivesTheBankShift) {
    struct Case { uint16_t gran; uint16_t shift; uint16_t bank4_pos; } cases[] = {
        {64, 0, 4}, {32, 1, 8}, {16, 2, 16}, {8, 3, 32}, {4, 4, 64}, {2, 5, 128}, {1, 6, 256}};
    for (const auto& c : cases) {
        sim::Card card;
        card.modes = {m8(0x101, 640, 480, c.gran)};
        tt::Bound b(card);
        ASSERT_EQ(setup(b).status, 0);
        EXPECT_EQ(bankShift, c.shift);
        // Recording starts after setup, so entries[0] is psetVESA's first bank switch.
        b.m.record.enabled = true;
        psetVESA(0, 410, 77);  // offset 262400: bank 4
        ASSERT_EQ(b.m.record.calls(0x10, 0x4F05), 2u);
        EXPECT_EQ(b.m.record.entries[0].regs.dx, c.bank4_pos) << "granularity " << c.gran;
        // The pixel lands at linear offset 410 * 640, which is 256 bytes into bank 4, since 4 *
        // 65536 = 262144.
        EXPECT_EQ(b.m.vram.bytes()[410 * 640], 77);
    }
}

// Version 0x0102 is shown as 1.2, and the 300-byte OEM string is cut to 255 bytes. Only the
// standard card's 8-bit modes are listed, and after the scripted key the program exits with 1.
TEST(VesaModesListing, PrintsVersionOemAndUsableModesThenWaitsForAKey) {
    sim::Card card = sim::Card::standard();
    card.version = 0x0102;
    card.oem = std::string(300, 'x');
    tt::TempDir d;
    auto run = tt::run_viewer(d, {}, "wait 500\npress enter\nwait 10\nrelease enter\nwait 100", {}, card,
                              vesamodes_program);
    EXPECT_EQ(run.result.status, 1);
    std::string want = "VESA VBE Version 1.2 gefunden (" + std::string(255, 'x') +
                       ")\n\nVorhandene 256-Farben-Video-Modi:\n"
                       "     640 x  400, 8 Bits pro Pixel Farbtiefe\n"
                       "     640 x  480, 8 Bits pro Pixel Farbtiefe\n"
                       "     800 x  600, 8 Bits pro Pixel Farbtiefe\n"
                       "    1024 x  768, 8 Bits pro Pixel Farbtiefe\n";
    EXPECT_EQ(run.result.console, want);
}

TEST(VesaModesListing, WithoutVbeWaitsForAKeyToo) {
    sim::Card card;
    card.vbe = false;
    tt::TempDir d;
    auto waiting = tt::run_viewer(d, {}, "wait 100", {}, card, vesamodes_program);
    // With only a wait, the session is still running, so even with no VBE the program sits waiting
    // for a key; a key then ends it with status 1.
    EXPECT_EQ(waiting.result.end, host::SessionResult::StillRunning);
    auto run = tt::run_viewer(d, {}, "wait 100\npress space\nwait 100", {}, card, vesamodes_program);
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.console, "Kritischer Fehler: Kein VESA-Treiber gefunden\n");
}

}  // namespace
