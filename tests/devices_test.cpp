// Mouse driver, keyboard controller with the BIOS buffer, printer port,
// and the sprite blocks of the software pointer.
#include <gtest/gtest.h>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/printer.h"
#include "tests/support/support.h"
#include "vesa/banked.h"
#include "vesa/modes.h"
#include "vesa/sprite.h"

namespace {

TEST(DevicesMouse, PollsPositionsAndButtonLevels) {
    tt::Bound b;
    initVESAgrph(640, 480);
    mouseinit();
    mousesetradiusx(0, 631);
    mousesetradiusy(0, 463);
    mousesetpos(100, 200);
    mousestatus();
    EXPECT_EQ(mousexpos, 100);
    EXPECT_EQ(mouseypos, 200);
    b.m.mouse.button(0, true);
    b.m.mouse.button(1, true);
    b.m.mouse.move_to(5000, 5000);
    mousestatus();
    EXPECT_EQ(oldmousex, 100);
    EXPECT_EQ(oldmousey, 200);
    EXPECT_EQ(mousexpos, 631);
    EXPECT_EQ(mouseypos, 463);
    EXPECT_EQ(mousetastleft, 1);
    EXPECT_EQ(mousetastright, 1);
    EXPECT_EQ(mousetastmid, 0);
    mousestatus();
    EXPECT_EQ(oldmousex, mousexpos);
    EXPECT_EQ(oldmousey, mouseypos);
    mousehide();
    EXPECT_FALSE(b.m.mouse.cursor_shown());
}

TEST(DevicesKeyboard, ReadsTheKeyHeldAndFlushesTheBuffer) {
    tt::Bound b;
    EXPECT_EQ(readkey(), 0);
    b.m.keyboard.press(0x01, false, 0);
    EXPECT_EQ(readkey(), 0x01);
    EXPECT_EQ(readkey(), 0x01);
    b.m.keyboard.release(0x01, false, 0);
    EXPECT_EQ(readkey(), 0);
    // The separate cursor keys read like their keypad twins.
    b.m.keyboard.press(0x50, true, 0);
    EXPECT_EQ(readkey(), 0x50);
    b.m.keyboard.release(0x50, true, 0);
    b.m.keyboard.press(0x49, true, 0);
    EXPECT_EQ(readkey(), 0x49);
    b.m.keyboard.release(0x49, true, 0);
    EXPECT_TRUE(b.m.keyboard.has_key());
    uint16_t tail = pc_peekw(0x40, 0x1C);
    delkeybuf();
    EXPECT_EQ(pc_peekw(0x40, 0x1A), tail);
    EXPECT_EQ(pc_peekw(0x40, 0x1C), tail);
    EXPECT_FALSE(b.m.keyboard.has_key());
    EXPECT_TRUE(b.m.interrupts_on);
    delkeybuf();
    EXPECT_EQ(pc_peekw(0x40, 0x1A), tail);
}

// A held key at the keyboard's typematic defaults: its make at once, the
// first repeat 500 ms later, then one every 91 743 us (10.9 a second), each
// to the microsecond. The BIOS buffer holds 15 keystrokes (16 words, one
// kept free) and drops what comes while it is full, in the same rhythm.
TEST(DevicesKeyboard, AHeldKeyRepeatsOnTimeUntilTheBufferIsFull) {
    tt::Bound b;
    const uint64_t t0 = b.m.now();
    // Read and advanced from the host's side: the program's accesses would move the clock.
    auto word = [&](uint16_t off) { return b.m.mem.read16(sim::Memory::linear(0x40, off)); };
    auto stored = [&] { return ((word(0x1C) - word(0x1A)) & 0x1F) / 2; };
    auto at = [&](uint64_t t) {
        ASSERT_LE(b.m.now(), t0 + t);
        b.m.tick(t0 + t - b.m.now());
    };
    b.m.keyboard.press(0x51, true, t0);
    const struct { uint64_t t; int keys; } steps[] = {
        {0, 1},
        {499'999, 1},
        {500'000, 2},
        {591'742, 2},
        {591'743, 3},
        {500'000 + 12 * 91'743, 14},
        {500'000 + 13 * 91'743 - 1, 14},
        {500'000 + 13 * 91'743, 15},
        {500'000 + 40 * 91'743, 15},
    };
    for (const auto& s : steps) {
        at(s.t);
        EXPECT_EQ(stored(), s.keys) << "at " << s.t << " us";
    }
    for (int i = 0; i < 15; ++i) EXPECT_EQ(b.m.keyboard.take_key(), 0x51E0) << "keystroke " << i;
    EXPECT_FALSE(b.m.keyboard.has_key());
    EXPECT_EQ(readkey(), 0x51) << "port 60h holds the make code";
    at(500'000 + 41 * 91'743 - 1);
    EXPECT_EQ(stored(), 0);
    at(500'000 + 41 * 91'743);
    EXPECT_EQ(stored(), 1);
    b.m.keyboard.release(0x51, true, b.m.now());
    at(500'000 + 50 * 91'743);
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(readkey(), 0) << "port 60h holds the break code";
}

TEST(DevicesPrinter, HandshakeStrobesEachByteAndWaitsWhileBusy) {
    tt::Bound b;
    b.m.record.enabled = true;
    prnstring("");
    EXPECT_TRUE(b.m.record.entries.empty());
    prnchar(0x00);
    prnstring("AB");
    auto out = b.m.printer.output();
    EXPECT_EQ(out, (std::vector<uint8_t>{0x00, 'A', 'B'}));
    // The control port is read and written back with only bit 0 changed.
    int strobes = 0;
    for (const auto& e : b.m.record.entries)
        if (e.kind == sim::RecordEntry::Out && e.where == 0x37A) {
            EXPECT_EQ(e.value & 0xFE, 0x0C);
            strobes += e.value & 1;
        }
    EXPECT_EQ(strobes, 3);
}

struct Screen : tt::Bound {
    Screen() {
        initVESAgrph(640, 480);
        // The whole video memory, the rows below the picture too.
        auto& v = m.vram.bytes();
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>((i % 640) ^ (i / 640));
        snapshot = v;
    }
    std::vector<uint8_t> snapshot;
    uint8_t at(int x, int y) const { return m.vram.bytes()[static_cast<size_t>(y) * 640 + x]; }
    uint8_t before(int x, int y) const { return snapshot[static_cast<size_t>(y) * 640 + x]; }
};

TEST(DevicesSprites, GetWalksRowsOfWPlusOne) {
    Screen s;
    uint8_t buf[200];
    getsprt(buf, 100, 50, 9, 199);
    EXPECT_EQ(buf[0], s.at(100, 50));
    EXPECT_EQ(buf[9], s.at(109, 50));
    EXPECT_EQ(buf[10], s.at(100, 51));
    EXPECT_EQ(buf[199], s.at(109, 69));
    uint8_t part[15];
    getsprt(part, 10, 10, 9, 14);
    EXPECT_EQ(part[14], s.at(14, 11));
}

// The toolkit's blocks do not clip: the pixel routines get the positions as
// they are, so column 640 of row y is (0, y + 1) and rows from 480 on lie in
// video memory below the picture.
TEST(DevicesSprites, BlocksAreNotClippedAtTheEdges) {
    struct Case { const char* what; int16_t x, y; } cases[] = {
        {"across the right edge", 635, 10},
        {"across the bottom edge", 300, 470},
        {"across both", 635, 470},
    };
    for (const auto& c : cases) {
        Screen s;
        uint8_t got[200];
        getsprt(got, c.x, c.y, 9, 199);
        uint8_t img[200];
        for (int i = 0; i < 200; ++i) img[i] = static_cast<uint8_t>(i % 2 ? 0 : 100 + i % 50);
        showsprt(img, c.x, c.y, 9, 199, 0);
        for (int i = 0; i < 200; ++i) {
            int off = (c.y + i / 10) * 640 + c.x + i % 10;  // one linear offset per byte
            int x = off % 640, y = off / 640;
            EXPECT_EQ(got[i], s.before(x, y)) << c.what << ": byte " << i;
            EXPECT_EQ(s.at(x, y), img[i] ? img[i] : s.before(x, y)) << c.what << ": byte " << i;
        }
    }
    // The example: x = 635, width 10, bytes 5..9 of row 0 land at
    // (0..4, y + 1).
    Screen s;
    uint8_t row[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    showsprt(row, 635, 20, 9, 9, 1000);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(s.at(635 + k, 20), row[k]);
        EXPECT_EQ(s.at(k, 21), row[5 + k]);
    }
    EXPECT_EQ(s.at(5, 21), s.before(5, 21));
}

TEST(DevicesSprites, TransparencyIsASignedByteComparison) {
    struct Case { int16_t transparent; bool draws_200; bool draws_0; } cases[] = {
        {0, true, false}, {200, true, true}, {-56, false, true}, {1000, true, true}};
    for (const auto& c : cases) {
        Screen s;
        uint8_t buf[3] = {200, 0, 7};
        showsprt(buf, 10, 10, 2, 2, c.transparent);
        EXPECT_EQ(s.at(10, 10), c.draws_200 ? 200 : s.snapshot[10 * 640 + 10]) << c.transparent;
        EXPECT_EQ(s.at(11, 10), c.draws_0 ? 0 : s.snapshot[10 * 640 + 11]) << c.transparent;
        EXPECT_EQ(s.at(12, 10), 7);
    }
}

TEST(DevicesSprites, PointerMovesLeaveNoTraceEvenAtTheLimits) {
    Screen s;
    uint8_t img[200], save[200];
    for (int i = 0; i < 200; ++i) img[i] = (i % 10 < 5) ? 0 : 0xEE;
    mouseinitVESA(img, save, 0, 0);
    EXPECT_EQ(s.at(5, 0), 0xEE);
    EXPECT_EQ(s.at(4, 0), s.snapshot[4]);
    for (auto p : {std::pair{631, 463}, std::pair{300, 200}, std::pair{300, 200}, std::pair{0, 463}, std::pair{631, 0}}) {
        s.m.mouse.move_to(p.first, p.second);
        mousestatus();
        showmouseVESA(img, save);
        // Drawn on the screen only: nothing at the left edge of the next
        // scan lines, nothing below the picture.
        for (size_t i = 0; i < s.snapshot.size(); ++i) {
            int x = static_cast<int>(i % 640), y = static_cast<int>(i / 640);
            bool under = x >= p.first + 5 && x < p.first + 10 && y >= p.second && y < p.second + 20 && y < 480;
            ASSERT_EQ(s.m.vram.bytes()[i], under ? 0xEE : s.snapshot[i]) << p.first << "," << p.second << ": " << x << "," << y;
        }
    }
    s.m.mouse.move_to(320, 240);
    mousestatus();
    showmouseVESA(img, save);
    // Only the pointer at (320, 240) differs from the screen before.
    for (size_t i = 0; i < s.snapshot.size(); ++i) {
        int x = static_cast<int>(i % 640), y = static_cast<int>(i / 640);
        bool under = x >= 325 && x < 330 && y >= 240 && y < 260;
        ASSERT_EQ(s.m.vram.bytes()[i], under ? 0xEE : s.snapshot[i]) << x << "," << y;
    }
}

}  // namespace
