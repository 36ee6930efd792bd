// Stories of a reader: the picture fading in, the pointer, paging by keys
// and buttons, quitting. Each run is scripted input in, screens out.
#include <gtest/gtest.h>

#include "sim/vga.h"
#include "tests/support/support.h"
#include "viewer/limits.h"

namespace {

// The screen is 640 by 480 at one byte per pixel; expected() and luminance() index pixels as y * W
// + x.
constexpr int W = 640, H = 480;

// Line i reads "Line i of the text" and ends in a line feed, so the last line ends like the
// others; numbered(0) is the empty text.
std::string numbered(int lines) {
    std::string t;
    for (int i = 0; i < lines; ++i) t += "Line " + std::to_string(i) + " of the text\n";
    return t;
}

// What the screen must show: the first page over the picture, or a later
// page over the cleared text area; the pointer on top, clipped.
std::vector<uint8_t> expected(int lines, int pagetop, bool first_page, int px, int py) {
    // A later page zeroes rows 0 to 400 (401 * 640 = 256640 bytes), which is one row more than the
    // 25 text rows of 16 pixels.
    std::vector<uint8_t> s = tt::background_image().pixels;
    if (!first_page)
        for (int i = 0; i < 401 * W; ++i) s[i] = 0;
    // At most 25 rows are drawn from pagetop, stopping at the text's end. With 25 lines and
    // pagetop 25, nothing is drawn: the empty page. Each character is an 8 by 16 cell at x = c *
    // 8, y = row * 16; set glyph bits become 255 and clear bits keep the background.
    for (int row = 0; row < 25 && pagetop + row < lines; ++row) {
        std::string text = "Line " + std::to_string(pagetop + row) + " of the text";
        for (size_t c = 0; c < text.size(); ++c)
            for (int r = 0; r < 16; ++r)
                for (int j = 0; j < 8; ++j)
                    if (tt::glyph16(static_cast<uint8_t>(text[c]), r) & (0x80 >> j))
                        s[(row * 16 + r) * W + c * 8 + j] = 255;
    }
    // The 10 by 20 pointer treats pixel value 0 as transparent. It is clipped only at the right
    // and bottom edges, so (1000, 1000) puts it wholly off screen, which stands for no pointer.
    auto ptr = tt::pointer_image().pixels;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            if (ptr[y * 10 + x] && px + x < W && py + y < H) s[(py + y) * W + px + x] = ptr[y * 10 + x];
    return s;
}

struct Story {
    tt::TempDir dir;
    explicit Story(const std::string& text) {
        tt::write_pictures(dir);
        dir.write("T.TXT", text);
    }
    tt::Run run(const std::string& script, bool record = false) {
        return tt::run_viewer(dir, {"T.TXT"}, script, [&](sim::Machine& m) { m.record.enabled = record; });
    }
};

// Settled after the fade-in, pointer moved off the buttons.
const std::string kStart = "wait 1500\nmouse 300 300\nwait 50\n";
// The 2000 ms after the release leaves time for the fade-out and the return to text mode.
const std::string kQuit = "press esc\nwait 50\nrelease esc\nwait 2000\n";

// The key is held 100 ms. click() moves first, holds the button 300 ms, then releases it.
std::string key(const std::string& k) { return "press " + k + "\nwait 100\nrelease " + k + "\nwait 100\n"; }
std::string click(int x, int y, const char* b = "left") {
    return "mouse " + std::to_string(x) + " " + std::to_string(y) + "\nwait 20\nbutton " + b +
           " down\nwait 300\nbutton " + b + " up\nwait 100\n";
}

// Every 7th pixel (43886 samples) adds the three DAC components of its palette entry, and the sum
// is divided by 1000. The result is 0 only if every sample's entry is black or the sum stays below
// 1000.
int luminance(const sim::Picture& p) {
    long sum = 0;
    for (int i = 0; i < W * H; i += 7) {
        uint8_t v = p.pixels[i];
        sum += p.dac[3 * v] + p.dac[3 * v + 1] + p.dac[3 * v + 2];
    }
    return static_cast<int>(sum / 1000);
}

TEST(ViewerStoryPicture, FadesInWithoutPointerThenShowsItAtTheTopLeft) {
    Story s(numbered(3));
    // Shot a comes 1 ms in, shot b mid-fade at 601 ms, and shot c after the fade at 1501 ms.
    auto run = s.run("wait 1\nshot a\nwait 600\nshot b\nwait 900\nshot c\n" + kQuit, true);
    ASSERT_EQ(run.shots.size(), 3u);
    EXPECT_EQ(luminance(run.shots[0]), 0);   // drawn under a black palette
    EXPECT_GT(luminance(run.shots[1]), 0);
    EXPECT_LT(luminance(run.shots[1]), luminance(run.shots[2]));
    EXPECT_EQ(run.shots[1].pixels, expected(3, 0, true, 1000, 1000));  // no pointer yet
    EXPECT_EQ(run.shots[2].pixels, expected(3, 0, true, 0, 0));
    auto pal = tt::fixture_palette6();
    EXPECT_EQ(std::vector<uint8_t>(run.shots[2].dac.begin(), run.shots[2].dac.end()), pal);
    // The fade-in takes 64 retraces; INT 33h is first called after it.
    uint64_t last_fade = 0, first_mouse = 0;
    int passes = 0;
    for (const auto& e : run.record) {
        // A write of 0 to port 3C8h starts a palette upload from entry 0. Writes are counted only
        // until the first INT 33h, and last_fade keeps the time of the last one.
        if (e.kind == sim::RecordEntry::Out && e.where == 0x3C8 && e.value == 0 && !first_mouse) { ++passes; last_fade = e.time; }
        if (e.kind == sim::RecordEntry::Int && e.where == 0x33 && !first_mouse) first_mouse = e.time;
    }
    EXPECT_EQ(passes, 1 + 64);  // the black-out, then one pass per retrace
    EXPECT_GT(first_mouse, last_fade);
    // Esc: 64 steps down to black, the old mode, text mode.
    EXPECT_EQ(run.result.status, 0);
    EXPECT_FALSE(run.mode.graphics);
}

TEST(ViewerStoryPicture, PointerFollowsTheMouseAndLeavesNoTrace) {
    Story s(numbered(30));
    std::string script = kStart;
    // The moves cross the corners and the button band; an exact pixel match afterwards shows that
    // no old pointer image is left.
    for (auto [x, y] : {std::pair{10, 10}, {631, 463}, {200, 390}, {600, 470}, {0, 463}, {400, 100}})
        script += "mouse " + std::to_string(x) + " " + std::to_string(y) + "\nwait 20\n";
    // Out-of-range coordinates are expected to end at (631, 0): held at the right and top edges.
    script += "mouse 5000 -20\nwait 20\nshot a\nmouse 123 45\nwait 20\nshot b\n" + kQuit;
    auto run = s.run(script);
    ASSERT_EQ(run.shots.size(), 2u);
    EXPECT_EQ(run.shots[0].pixels, expected(30, 0, true, 631, 0));
    EXPECT_EQ(run.shots[1].pixels, expected(30, 0, true, 123, 45));
}

TEST(ViewerStoryPicture, RightButtonQuitsWithTheFadeOut) {
    // With at_start, the right button is held from the start, through the fade-in; otherwise it is
    // clicked once things settle.
    for (bool at_start : {false, true}) {
        Story s(numbered(3));
        std::string script = at_start ? "button right down\nwait 4000\n" : kStart + "button right down\nwait 30\nbutton right up\nwait 3000\n";
        auto run = s.run(script, true);
        ASSERT_EQ(run.result.end, host::SessionResult::Exited);
        EXPECT_EQ(run.result.status, 0);
        EXPECT_FALSE(run.mode.graphics);
        // last_pass_nonzero counts nonzero writes to 3C9h since the latest pass began. Zero at the
        // end means the final pass wrote only black.
        int passes = 0, last_pass_nonzero = 0;
        for (const auto& e : run.record) {
            if (e.kind == sim::RecordEntry::Out && e.where == 0x3C8 && e.value == 0) { ++passes; last_pass_nonzero = 0; }
            if (e.kind == sim::RecordEntry::Out && e.where == 0x3C9 && e.value != 0) ++last_pass_nonzero;
        }
        // The black-out, 64 fade-in passes, and 64 fade-out passes.
        EXPECT_EQ(passes, 1 + 64 + 64);
        EXPECT_EQ(last_pass_nonzero, 0);  // the fade-out ends black
    }
}

// One scripted paging run and the page the screen must end on.
struct PagingCase {
    const char* what;
    int lines;
    std::string script;
    int pagetop;
    bool first_page;  // still the start picture behind the text
};

// From these cases, the forward button answers for x 563 to 622 and y 402 to 477, and the back
// button for x 465 to 524. Any page change, even back to page 0, leaves the cleared backdrop. A
// text of N lines pages up to the largest multiple of 25 not above N, so 25 and 50 lines reach an
// empty last page, 24 lines never move, and a held key moves only once.
TEST(ViewerStoryPaging, KeysAndButtonsMoveByWholePages) {
    const PagingCase cases[] = {
        {"pgdn", 60, key("pgdn"), 25, false},
        {"down", 60, key("down"), 25, false},
        {"kp3", 60, key("kp3"), 25, false},
        {"kp2", 60, key("kp2"), 25, false},
        {"forward button", 60, click(563, 402), 25, false},
        {"forward button far corner", 60, click(622, 477), 25, false},
        {"outside forward button", 60, click(623, 477), 0, true},
        {"outside forward button top", 60, click(600, 401), 0, true},
        {"back on the first page", 60, key("pgup"), 0, true},
        {"forward and back", 60, key("pgdn") + key("up"), 0, false},
        {"forward twice, kp8", 60, key("pgdn") + key("pgdn") + key("kp8"), 25, false},
        {"kp9", 60, key("pgdn") + key("kp9"), 0, false},
        {"back button", 60, key("pgdn") + click(465, 402), 0, false},
        {"back button far corner", 60, key("pgdn") + click(524, 477), 0, false},
        {"left of the back button", 60, key("pgdn") + click(464, 420), 25, false},
        {"click elsewhere", 60, click(300, 300) + click(200, 440), 0, true},
        {"24 lines never page", 24, key("pgdn"), 0, true},
        {"25 lines: one empty page", 25, key("pgdn"), 25, false},
        {"25 lines: only once", 25, key("pgdn") + key("pgdn"), 25, false},
        {"25 lines: and back", 25, key("pgdn") + key("pgdn") + key("pgup"), 0, false},
        {"26 lines", 26, key("pgdn"), 25, false},
        {"50 lines: to 25", 50, key("pgdn"), 25, false},
        {"50 lines: empty page", 50, key("pgdn") + key("pgdn"), 50, false},
        {"50 lines: no further", 50, key("pgdn") + key("pgdn") + key("pgdn"), 50, false},
        {"empty text", 0, key("pgdn"), 0, true},
        {"holding page down", 200, "press pgdn\nwait 2000\nrelease pgdn\nwait 200\n", 25, false},
    };
    // A fresh folder for each case. The pointer is parked at (300, 300) before the shot so it sits
    // in the same spot in every expectation.
    for (const auto& c : cases) {
        Story s(numbered(c.lines));
        auto run = s.run(kStart + c.script + "mouse 300 300\nwait 50\nshot a\n" + kQuit);
        ASSERT_EQ(run.shots.size(), 1u) << c.what;
        EXPECT_EQ(run.shots[0].pixels, expected(c.lines, c.pagetop, c.first_page, 300, 300)) << c.what;
        EXPECT_EQ(run.result.status, 0) << c.what;
    }
}

// Holding the button lets the flash run while the page stays put. The page turns only on release,
// and palette entry 2 ends at (63, 42, 0).
TEST(ViewerStoryPaging, FlashRunsAndEntryTwoEndsOrange) {
    Story s(numbered(60));
    // Held on the button: the flash runs, the page waits for the release.
    auto run = s.run(kStart + "mouse 580 420\nwait 20\nbutton left down\nwait 80\nshot mid\nwait 500\nshot held\n"
                     "button left up\nwait 100\nshot after\n" + kQuit);
    ASSERT_EQ(run.shots.size(), 3u);
    // DAC bytes 6 to 8 are the red, green and blue components of entry 2.
    auto entry2 = [](const sim::Picture& p) { return std::vector<int>{p.dac[6], p.dac[7], p.dac[8]}; };
    auto mid = entry2(run.shots[0]);
    EXPECT_EQ(mid[2], 0);
    EXPECT_EQ(mid[0] + mid[1], 42);  // between (0, 42, 0) and (42, 0, 0)
    EXPECT_EQ(run.shots[1].pixels, expected(60, 0, true, 580, 420));
    EXPECT_EQ(run.shots[2].pixels, expected(60, 25, false, 580, 420));
    EXPECT_EQ(entry2(run.shots[2]), (std::vector<int>{63, 42, 0}));
}

TEST(ViewerStoryPaging, PointerInTheTextAreaKeepsTheNewPageUnderIt) {
    Story s(numbered(60));
    // A page change with the pointer over text, then over the band above
    // the buttons, then below the text area; each time moving away after.
    auto run = s.run(kStart + "mouse 8 8\nwait 20\n" + key("pgdn") + "mouse 300 300\nwait 20\nshot a\n" +
                     "mouse 40 390\nwait 20\n" + key("pgup") + "mouse 300 300\nwait 20\nshot b\n" +
                     "mouse 40 420\nwait 20\n" + key("pgdn") + "mouse 300 300\nwait 20\nshot c\n" +
                     "mouse 40 390\nwait 20\n" + key("pgup") + "shot d\n" + kQuit);
    ASSERT_EQ(run.shots.size(), 4u);
    // Each page change was made with the pointer over text or near it. The pointer is then moved
    // away, and the new page must show no leftovers there.
    EXPECT_EQ(run.shots[0].pixels, expected(60, 25, false, 300, 300));
    EXPECT_EQ(run.shots[1].pixels, expected(60, 0, false, 300, 300));
    EXPECT_EQ(run.shots[2].pixels, expected(60, 25, false, 300, 300));
    // Shot d comes right after the change, with the pointer still at (40, 390) drawn over the new
    // page.
    EXPECT_EQ(run.shots[3].pixels, expected(60, 0, false, 40, 390));
}

TEST(ViewerStoryPaging, EscTogetherWithAPagingClickPagesFirst) {
    Story s(numbered(60));
    // An offline printer holds the viewer inside a printout while Esc and
    // the forward button go down, so the next pass sees both at once.
    auto run = s.run(kStart + "printer offline\n" + key("p") + "wait 300\nmouse 580 420\npress esc\n"
                     "button left down\nwait 500\nprinter online\nwait 100\nbutton left up\nwait 100\n"
                     "release esc\nwait 2000\n", true);
    ASSERT_EQ(run.result.end, host::SessionResult::Exited);
    EXPECT_EQ(run.result.status, 0);
    EXPECT_FALSE(run.mode.graphics);
    EXPECT_EQ(run.result.printer.size(), kBoxBytes + 10 * 18 + 50 * 19 + 60 * 2 + 1);  // printed once the printer came back
    size_t blanks = 0;  // the redraw blanks the picture once
    for (const auto& e : run.record)
        if (e.kind == sim::RecordEntry::Out && e.where == 0x3C0 && e.value == 0x00) ++blanks;
    EXPECT_EQ(blanks, 1u);
}

}  // namespace
