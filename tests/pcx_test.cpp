// Decoding PCX pictures onto the screen and into sprite buffers.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/support.h"
#include "vesa/banked.h"
#include "vesa/modes.h"
#include "vesa/pcx.h"

namespace {

// A file with the given corners, encoded bytes and, if asked, a palette.
std::vector<uint8_t> pcx_file(int xmin, int ymin, int xmax, int ymax, std::vector<uint8_t> data,
                              const std::vector<uint8_t>& palette = {}) {
    std::vector<uint8_t> f(128, 0);
    f[0] = 0x0A;
    auto put = [&](int off, int v) { f[off] = static_cast<uint8_t>(v); f[off + 1] = static_cast<uint8_t>(v >> 8); };
    put(4, xmin); put(6, ymin); put(8, xmax); put(10, ymax);
    for (uint8_t v : data) f.push_back(v);
    if (!palette.empty()) {
        f.push_back(0x0C);
        for (uint8_t v : palette) f.push_back(v);
    }
    return f;
}

struct Screen : tt::Bound {
    tt::TempDir dir;
    Screen() { initVESAgrph(640, 480); }
    uint8_t at(int x, int y) const { return m.vram.bytes()[static_cast<size_t>(y) * 640 + x]; }
    std::string file(const std::vector<uint8_t>& bytes) { return dir.write("p.pcx", bytes); }
};

TEST(Pcx, CodesDecodeToPixels) {
    struct Case {
        std::vector<uint8_t> data;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {{0xC3, 0x07}, {7, 7, 7}},
        {{0xC0, 0x05}, {5}},
        {{0xC1, 0xC5}, {197}},
        {{0x3F}, {63}},
        {{0x80}, {128}},
    };
    for (const auto& c : cases) {
        Screen s;
        int n = static_cast<int>(c.pixels.size());
        auto data = c.data;
        loadpcxVESA(s.file(pcx_file(0, 0, n - 1, 0, data)).c_str(), 0, 3, 4);
        for (int i = 0; i < n; ++i) EXPECT_EQ(s.at(3 + i, 4), c.pixels[i]);
        EXPECT_EQ(s.at(3 + n, 4), 0);
    }
}

TEST(Pcx, RowsWrapByWidthAndRunsPastTheEndAreEmittedWhole) {
    Screen s;
    // Xmin 5 / Xmax 14: ten wide; the picture still starts at (x0, y0).
    std::vector<uint8_t> data;
    for (int i = 0; i < 198; ++i) data.push_back(static_cast<uint8_t>(i % 100));
    data.push_back(0xC5);
    data.push_back(0x77);
    loadpcxVESA(s.file(pcx_file(5, 0, 14, 19, data)).c_str(), 0, 100, 50);
    EXPECT_EQ(s.at(100, 50), 0);
    EXPECT_EQ(s.at(109, 50), 9);
    EXPECT_EQ(s.at(100, 51), 10);  // the eleventh pixel
    EXPECT_EQ(s.at(108, 69), 0x77);
    EXPECT_EQ(s.at(109, 69), 0x77);
    EXPECT_EQ(s.at(100, 70), 0x77);  // 203 pixels in all
    EXPECT_EQ(s.at(102, 70), 0x77);
    EXPECT_EQ(s.at(103, 70), 0);
}

TEST(Pcx, PaletteTypes) {
    std::vector<uint8_t> pal(768, 0);
    pal[3] = 255; pal[4] = 128; pal[5] = 3;
    for (int type : {0, 1, 2, 7}) {
        Screen s;
        for (auto& v : pcxpal) v = 9;
        auto before = s.m.dac.palette();
        loadpcxVESA(s.file(pcx_file(0, 0, 1, 0, {1, 1}, pal)).c_str(), static_cast<uint8_t>(type), 0, 0);
        auto dac = s.m.dac.palette();
        if (type == 1) {
            EXPECT_EQ(dac[3], 63); EXPECT_EQ(dac[4], 32); EXPECT_EQ(dac[5], 0);
        } else {
            EXPECT_EQ(dac, before) << type;
        }
        if (type == 2) {
            EXPECT_EQ(pcxpal[3], 63); EXPECT_EQ(pcxpal[4], 32); EXPECT_EQ(pcxpal[5], 0);
            EXPECT_EQ(pcxpal[0], 0);
        } else {
            EXPECT_EQ(pcxpal[3], 9) << type;
        }
    }
}

TEST(Pcx, ATruncatedFileEndsInColour255) {
    Screen s;
    loadpcxVESA(s.file(pcx_file(0, 0, 99, 9, {0x01, 0x02})).c_str(), 0, 0, 0);
    EXPECT_EQ(s.at(0, 0), 1);
    EXPECT_EQ(s.at(1, 0), 2);
    EXPECT_EQ(s.at(2, 0), 255);
    EXPECT_EQ(s.at(99, 9), 255);
    EXPECT_EQ(s.at(0, 10), 255);  // the last run of 63 goes on past the picture
}

TEST(Pcx, AShortFileReadsItsPaletteFromTheStartThenFFh) {
    Screen s;
    auto f = pcx_file(0, 0, 1, 0, {0x10, 0x20});  // 130 bytes
    loadpcxVESA(s.file(f).c_str(), 2, 0, 0);
    EXPECT_EQ(pcxpal[0], 0x0A >> 2);
    EXPECT_EQ(pcxpal[129], 0x20 >> 2);
    EXPECT_EQ(pcxpal[130], 63);
    EXPECT_EQ(pcxpal[767], 63);
}

TEST(Pcx, HugeAndWrappingSizesEndQuickly) {
    // 65536 x 65536 wraps N to 0: one step. 65535 wide, endless rows after
    // the file ended: stops where video memory ends.
    for (auto corners : {std::array<int, 4>{0, 0, 0xFFFF, 0xFFFF}, std::array<int, 4>{1, 0, 0, 0xFFFF},
                         std::array<int, 4>{0, 0, 639, 0xFFFE}}) {
        Screen s;
        loadpcxVESA(s.file(pcx_file(corners[0], corners[1], corners[2], corners[3], {0x42})).c_str(), 0, 0, 0);
        EXPECT_EQ(s.at(0, 0), 0x42);
    }
}

TEST(Pcx, SpriteLoaderFillsRowByRowAndStopsAtTheBuffer) {
    Screen s;
    std::vector<uint8_t> data;
    for (int i = 0; i < 199; ++i) data.push_back(static_cast<uint8_t>(i % 64));
    data.push_back(0xFF);  // a run of 63 as the last code: past N and past the buffer
    data.push_back(0x33);
    uint8_t guard[260];
    std::fill(std::begin(guard), std::end(guard), 0xEE);
    loadpcxsprt(s.file(pcx_file(0, 0, 9, 19, data)).c_str(), guard + 30, 200);
    EXPECT_EQ(guard[30 + 0], 0);
    EXPECT_EQ(guard[30 + 10], 10);  // row 1 starts at index 10
    EXPECT_EQ(guard[30 + 198], 198 % 64);
    EXPECT_EQ(guard[30 + 199], 0x33);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(guard[i], 0xEE);
    for (int i = 230; i < 260; ++i) EXPECT_EQ(guard[i], 0xEE);
    // A picture larger than the buffer.
    std::fill(std::begin(guard), std::end(guard), 0xEE);
    loadpcxsprt(s.file(pcx_file(0, 0, 639, 479, {0xC5, 1})).c_str(), guard + 30, 200);
    EXPECT_EQ(guard[30 + 199], 255);
    EXPECT_EQ(guard[230], 0xEE);
}

TEST(Pcx, MissingFilesEndTheProgramInTextMode) {
    struct Case { bool sprite; const char* message; } cases[] = {
        {false, "PCX-Datei kann nicht geladen werden!\n"},
        {true, "PCX-Datei kann nicht geladen werden!"},
    };
    for (const auto& c : cases) {
        Screen s;
        uint8_t buf[200];
        int status = 0;
        try {
            if (c.sprite) loadpcxsprt("/nonexistent/x.vxg", buf, sizeof buf);
            else loadpcxVESA("/nonexistent/x.vxg", 2, 0, 0);
        } catch (const sim::ProgramExit& e) {
            status = e.status;
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(s.m.take_console(), c.message);
        EXPECT_FALSE(s.m.mode.graphics);
        EXPECT_EQ(s.m.mode.number, 3);
    }
}

// The PCX writer that makes every picture, through both loaders: random
// pictures with runs longer than one PCX run and values of C0h and above,
// from one row up to a whole screen across banks and the largest sprite
// buffer, one placed away from the corner.
TEST(Pcx, EncoderRoundTripsThroughBothLoaders) {
    struct Case {
        int w, h, x, y;
    };
    std::mt19937 rng(1996);
    for (Case c : {Case{24, 13, 7, 9}, Case{2, 1, 0, 0}, Case{254, 255, 0, 0}, Case{640, 1, 0, 0}, Case{640, 480, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const size_t n = static_cast<size_t>(c.w) * c.h;
        pcx::Image img{c.w, c.h, {}, std::vector<uint8_t>(768)};
        while (img.pixels.size() < n) {
            uint8_t v = static_cast<uint8_t>(rng());
            img.pixels.insert(img.pixels.end(), rng() % 4 ? 1 : 1 + rng() % 150, v);
        }
        img.pixels.resize(n);
        for (auto& p : img.palette) p = static_cast<uint8_t>(rng());
        Screen s;
        std::string path = s.file(pcx::encode(img));
        loadpcxVESA(path.c_str(), 2, c.x, c.y);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) ASSERT_EQ(s.at(c.x + x, c.y + y), img.pixels[y * c.w + x]) << x << "," << y;
        for (int i = 0; i < 768; ++i) ASSERT_EQ(pcxpal[i], img.palette[i] >> 2);
        if (n <= 0xFFFF) {
            std::vector<uint8_t> buf(n);
            loadpcxsprt(path.c_str(), buf.data(), static_cast<uint16_t>(buf.size()));
            EXPECT_EQ(buf, img.pixels);
        }
    }
}

}  // namespace
