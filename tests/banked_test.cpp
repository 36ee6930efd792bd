// The pixel path: offsets, banks and the BIOS calls a bank change costs.
#include <gtest/gtest.h>

#include "tests/support/support.h"
#include "vesa/banked.h"
#include "vesa/modes.h"

namespace {

struct Screen : tt::Bound {
    Screen() {
        initVESAgrph(640, 480);
        // Recording starts only after the mode set, so the counts below see just the calls the
        // pixel routines make.
        m.record.enabled = true;
    }
    // Counts INT 10h calls with AX = 4F05h, the VESA window control function.
    size_t bank_calls() const { return m.record.calls(0x10, 0x4F05); }
    // Reads linear video memory directly, whatever bank is mapped at the time.
    uint8_t at(uint32_t off) const { return m.vram.bytes()[off]; }
};

TEST(Banked, BankBoundaryAndBiosCalls) {
    Screen s;
    // The offset is y * 640 + x: 102 * 640 + 255 = 65535.
    psetVESA(255, 102, 1);  // 65535: last byte of bank 0
    // Two calls because one bank change moves both windows.
    EXPECT_EQ(s.bank_calls(), 2u);  // the first access always maps
    psetVESA(254, 102, 2);
    // Still bank 0, so no call is made.
    EXPECT_EQ(s.bank_calls(), 2u);
    // 102 * 640 + 256 = 65536, the first byte of bank 1: one more change, two more calls.
    psetVESA(256, 102, 3);  // 65536: bank 1, window place 0
    EXPECT_EQ(s.bank_calls(), 4u);
    // Both windows move, A then B, to the same place.
    const auto& e = s.m.record.entries;
    // BX selects the window, 0 for A and 1 for B; DX carries the place, 1 here.
    EXPECT_EQ(e[2].regs.bx, 0u);
    EXPECT_EQ(e[3].regs.bx, 1u);
    EXPECT_EQ(e[3].regs.dx, 1u);
    EXPECT_EQ(s.at(65535), 1);
    EXPECT_EQ(s.at(65534), 2);
    EXPECT_EQ(s.at(65536), 3);
    EXPECT_EQ(curBank, 1);
}

TEST(Banked, ReadWidensWithSignAndWriteKeepsTheLowByte) {
    Screen s;
    psetVESA(10, 10, 200);
    psetVESA(11, 10, 100);
    psetVESA(12, 10, 300);
    // Reads come back as signed bytes: 200 reads as -56, and 300 was stored as its low byte, 300 -
    // 256 = 44.
    EXPECT_EQ(pgetVESA(10, 10), -56);
    EXPECT_EQ(pgetVESA(11, 10), 100);
    EXPECT_EQ(pgetVESA(12, 10), 44);
    // 5 * 640 + 640 = 6 * 640 + 0, so x = 640 on row 5 is the byte at (0, 6).
    psetVESA(640, 5, 9);  // no clipping: the first pixel of the next line
    EXPECT_EQ(pgetVESA(0, 6), 9);
}

TEST(Banked, DeleteLineClearsOneScanLineAcrossABank) {
    Screen s;
    // Row 102 covers offsets 65280..65919, across the bank boundary at 65536; the 0x55 fill on
    // both sides shows any byte cleared outside the row.
    for (uint32_t off = 64000; off < 67000; ++off) s.m.vram.bytes()[off] = 0x55;
    s.m.record.clear();
    // The bank state is put back to 0 by hand, so exactly one change is expected, at offset 65536.
    curBank = 0;
    s.m.vram.set_window(0, 0);
    dellineVESA(102);
    EXPECT_EQ(s.bank_calls(), 2u);  // one change, in the middle
    for (uint32_t off = 64000; off < 67000; ++off)
        EXPECT_EQ(s.at(off), (off >= 65280 && off <= 65919) ? 0 : 0x55) << off;
}

TEST(Banked, LinesSetTheSamePixelsFromEitherEnd) {
    struct Case {
        int16_t x1, y1, x2, y2;
        std::vector<std::pair<int, int>> px;
    } cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {4, 0, 4, 2, {{4, 0}, {4, 1}, {4, 2}}},
        {7, 7, 7, 7, {{7, 7}}},
    };
    for (const auto& c : cases)
        for (int flip = 0; flip < 2; ++flip) {
            Screen s;
            // Drawing from the other end must set the same pixels.
            if (flip) line(c.x2, c.y2, c.x1, c.y1, 5);
            else line(c.x1, c.y1, c.x2, c.y2, 5);
            std::vector<std::pair<int, int>> got;
            // Scanning row by row yields the pixels ordered by y, then x.
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    if (s.at(static_cast<uint32_t>(y * 640 + x)) == 5) got.push_back({x, y});
            auto want = c.px;
            // The wanted pixels sorted the same way, so the two lists compare as vectors.
            std::sort(want.begin(), want.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
            EXPECT_EQ(got, want) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        }
}

TEST(Banked, NegativeOffsetsAreDropped) {
    Screen s;
    psetVESA(0, 0, 7);
    // (-1, 0) and (5, -3) give offsets -1 and -1915: no byte is written, and a read there gives 0.
    psetVESA(-1, 0, 9);
    psetVESA(5, -3, 9);
    EXPECT_EQ(s.at(0), 7);
    EXPECT_EQ(pgetVESA(-1, 0), 0);
}

}  // namespace
