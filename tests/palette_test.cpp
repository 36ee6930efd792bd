// The DAC, fades in step with the retrace, blanking, the BIOS wait.
#include <gtest/gtest.h>

#include "sim/vga.h"
#include "tests/support/support.h"
#include "vesa/palette.h"

namespace {

struct DacWrite {
    uint8_t index, r, g, b;
    uint64_t time;
    bool operator==(const DacWrite& o) const { return index == o.index && r == o.r && g == o.g && b == o.b; }
};

// Entry writes as the DAC saw them: index port, then three data bytes.
std::vector<DacWrite> dac_writes(const std::vector<sim::RecordEntry>& rec) {
    std::vector<DacWrite> out;
    int index = 0, sub = 0;
    uint8_t c[3] = {};
    for (const auto& e : rec) {
        if (e.kind != sim::RecordEntry::Out) continue;
        if (e.where == 0x3C8) { index = e.value; sub = 0; }
        if (e.where == 0x3C9) {
            c[sub++] = e.value;
            if (sub == 3) {
                out.push_back({static_cast<uint8_t>(index), c[0], c[1], c[2], e.time});
                sub = 0;
                ++index;
            }
        }
    }
    return out;
}

std::vector<uint8_t> pal_with(int entry, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> p(768, 0);
    p[3 * entry] = r; p[3 * entry + 1] = g; p[3 * entry + 2] = b;
    return p;
}

TEST(Palette, WholeFadesStepOncePerRetrace) {
    auto pal = pal_with(4, 63, 0, 32);
    for (bool in : {true, false}) {
        tt::Bound b;
        b.m.record.enabled = true;
        in ? fadein(pal.data()) : fadeout(pal.data());
        auto w = dac_writes(b.m.record.entries);
        ASSERT_EQ(w.size(), 64u * 256);
        auto step = [&](int k) { return w[(k - 1) * 256 + 4]; };  // entry 4 in step k
        if (in) {
            EXPECT_EQ(step(1), (DacWrite{4, 0, 0, 0, 0}));
            EXPECT_EQ(step(32), (DacWrite{4, 31, 0, 0, 0}));
            EXPECT_EQ(step(64), (DacWrite{4, 63, 0, 32, 0}));
        } else {
            EXPECT_EQ(step(1), (DacWrite{4, 63, 0, 32, 0}));
            EXPECT_EQ(step(33), (DacWrite{4, 31, 0, 0, 0}));
            EXPECT_EQ(step(64), (DacWrite{4, 0, 0, 0, 0}));
        }
        // Each pass of 256 entries starts right at a retrace, in another frame.
        for (int k = 0; k < 64; ++k) {
            uint64_t t = w[k * 256].time;
            EXPECT_TRUE(sim::InputStatus::in_retrace(t - 4)) << "step " << k + 1;
            if (k) {
                EXPECT_EQ(t / sim::InputStatus::kFrame, w[(k - 1) * 256].time / sim::InputStatus::kFrame + 1);
            }
        }
        auto last = b.m.dac.palette();
        EXPECT_EQ(std::vector<uint8_t>(last.begin(), last.end()), in ? pal : std::vector<uint8_t>(768, 0));
    }
}

TEST(Palette, OneEntryFades) {
    {
        tt::Bound b;
        b.m.record.enabled = true;
        fadeincol(pal_with(200, 10, 63, 0).data(), 200);
        auto w = dac_writes(b.m.record.entries);
        ASSERT_EQ(w.size(), 64u);
        EXPECT_EQ(w[0], (DacWrite{200, 1, 1, 0, 0}));
        EXPECT_EQ(w[9], (DacWrite{200, 10, 10, 0, 0}));
        EXPECT_EQ(w[10], (DacWrite{200, 10, 11, 0, 0}));
        EXPECT_EQ(w[63], (DacWrite{200, 10, 63, 0, 0}));
    }
    {
        tt::Bound b;
        b.m.record.enabled = true;
        fadeoutcol(pal_with(5, 63, 20, 0).data(), 5);
        auto w = dac_writes(b.m.record.entries);
        ASSERT_EQ(w.size(), 64u);
        EXPECT_EQ(w[0], (DacWrite{5, 62, 19, 0, 0}));
        EXPECT_EQ(w[20], (DacWrite{5, 42, 0, 0, 0}));
        EXPECT_EQ(w[63], (DacWrite{5, 0, 0, 0, 0}));
    }
}

TEST(Palette, SetGetRestore) {
    tt::Bound b;
    setpal(7, 1, 2, 3);
    uint8_t got[768];
    getpal(got);
    EXPECT_EQ(got[21], 1);
    EXPECT_EQ(got[22], 2);
    EXPECT_EQ(got[23], 3);
    std::vector<uint8_t> pal(768);
    for (int i = 0; i < 768; ++i) pal[i] = static_cast<uint8_t>(i * 7 % 64);
    blackscreen();
    getpal(got);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 768), std::vector<uint8_t>(768, 0));
    restorepal(pal.data());
    getpal(got);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 768), pal);
    setpal(255, 0, 0, 0);
    restorecol(pal.data(), 255);
    getpal(got);
    EXPECT_EQ(got[765], pal[765]);
}

TEST(Palette, WaitRetraceDuringARetraceWaitsForTheNextOne) {
    tt::Bound b;
    uint64_t frame = sim::InputStatus::kFrame;
    b.m.clock.now = 3 * frame + 5;  // inside a retrace
    waitretrace();
    EXPECT_GE(b.m.now(), 4 * frame);
    EXPECT_LT(b.m.now(), 4 * frame + 4);
}

TEST(Palette, BlankingKeepsMemoryAndDac) {
    tt::Bound b;
    b.m.vram.bytes()[0] = 42;
    setpal(1, 10, 20, 30);
    screenoff();
    screenoff();
    EXPECT_TRUE(b.m.attr.blanked());
    EXPECT_EQ(b.m.vram.bytes()[0], 42);
    EXPECT_EQ(b.m.dac.palette()[3], 10);
    screenon();
    EXPECT_FALSE(b.m.attr.blanked());
}

TEST(Palette, MyDelayWaitsOnTheVirtualClock) {
    tt::Bound b;
    uint64_t t0 = b.m.now();
    mydelay(1, 10);
    EXPECT_GE(b.m.now() - t0, 65546u);
    EXPECT_LT(b.m.now() - t0, 65546u + 10);
}

}  // namespace
