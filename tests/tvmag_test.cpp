// tvmag: each finding of `check` shown on the viewer itself, `pages` and
// `text` against the viewer's own screenshots and printout, `convert`.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "formats/cp437.h"
#include "formats/png.h"
#include "tests/support/support.h"
#include "tvmag/encoding.h"
#include "tvmag/markup_help.h"
#include "tvmag/tvmag.h"
#include "tvmag/viewer_run.h"

namespace {

namespace fs = std::filesystem;
// Screen width in pixels: pixel (x, y) of a shot is at y * W + x.
constexpr int W = 640;

// Each finding in its printed form, "FILE:line:column: kind: message".
std::vector<std::string> findings(const tvmag::ArticleReport& r) {
    std::vector<std::string> out;
    for (const auto& f : r.findings) out.push_back(tvmag::format(f));
    return out;
}

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

using tt::slurp;

// The printout's text lines, as the printer received them.
std::vector<std::string> printed(const tt::Run& run) {
    // The same reading as the site test's: the box is skipped, each line feed ends a line, the
    // byte after it is skipped, and the last byte is left out.
    const auto& b = run.result.printer;
    std::vector<std::string> lines;
    // With nothing past the box, an empty list is returned. Tests then fail through .at() rather
    // than reading past the end.
    if (b.size() < tvmag::kBoxBytes + 1) return lines;
    std::string cur;
    for (size_t i = tvmag::kBoxBytes; i + 1 < b.size(); ++i) {
        if (b[i] == 0x0A) {
            lines.push_back(cur);
            cur.clear();
            ++i;  // its CR
        } else {
            cur += static_cast<char>(b[i]);
        }
    }
    return lines;
}

// Waits for the viewer to start and parks the pointer at (600, 450). It takes one shot, prints
// with p and waits 3000 ms, then leaves with esc. Tests read that one shot as shots[0].
const std::string kShowAndPrint =
    "wait 2000\nmouse 600 450\nwait 50\nshot a.png\npress p\nwait 50\nrelease p\nwait 3000\n"
    "press esc\nwait 50\nrelease esc\nwait 2000\n";

// The first page's cells lie over the background picture.
const std::vector<uint8_t>& under() {
    // Static, so the fixture background is decoded only once for all the cell checks.
    static const std::vector<uint8_t> u = tt::background_image().pixels;
    return u;
}
// Checks whether the cell at (col, row) in the first shot shows glyph `ch` in `colour`. Pixels the
// glyph leaves unset must match `under()`.
bool shows(const tt::Run& r, int col, int row, uint8_t ch, uint8_t colour) {
    return tt::cell_shows(r.shots.at(0), col, row, ch, colour, under());
}
// A blank drawn in colour 0 sets no glyph pixels, so the cell must show only the background.
bool blank(const tt::Run& r, int col, int row) { return shows(r, col, row, ' ', 0); }
// DAC entry `i` of a shot as the screen shows it (6 bits widened to 8), in
// the findings' notation.
std::string rgb(const sim::Picture& p, int i) {
    // A 6-bit DAC value v is widened as v << 2 | v >> 4. So 63 gives 252 | 3 = 255, and 0 stays 0.
    auto w = [&](int c) { return std::to_string(p.dac[3 * i + c] << 2 | p.dac[3 * i + c] >> 4); };
    return "(" + w(0) + ", " + w(1) + ", " + w(2) + ")";
}

// One article text with the findings `check` must report, in order. `lines` is both the report's
// slot count and the number of printout lines. `on_viewer` checks a run of the viewer on the same
// text.
struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> expect;
    int lines;
    std::function<void(const tt::Run&)> on_viewer;
};

std::vector<Case> cases() {
    // `a80` fills the 80 columns exactly. `digits` is 80 drawn characters, so "ABCDE" lands at
    // columns 81 to 85.
    const std::string a80(80, 'a');
    std::string digits;
    for (int i = 0; i < 8; ++i) digits += "0123456789";
    return {
        {"clean", "Hallo\n^3Welt\n", {}, 2,
         [](const tt::Run& r) {
             EXPECT_EQ(printed(r), (std::vector<std::string>{"Hallo", "Welt"}));
             EXPECT_TRUE(shows(r, 0, 1, 'W', 253));
         }},
        {"over 90 bytes", "^1^2^3^4^5" + a80 + "WRAP\n",
         {"A.TXT:1:91: warning: the line is over 90 bytes: the viewer goes on with this byte on a line of its own "
          "(page 1, row 2)"},
         2,
         [](const tt::Run& r) {
             EXPECT_TRUE(shows(r, 79, 0, 'a', 255));
             EXPECT_TRUE(shows(r, 0, 1, 'W', 255));   // on the next screen line, in the start colour
             EXPECT_TRUE(shows(r, 3, 1, 'P', 255));
             EXPECT_EQ(printed(r).at(1), "WRAP");
         }},
        {"over 80 characters", digits + "ABCDE\n",
         {"A.TXT:1:81: warning: the line draws 85 characters: the screen cuts it after the 80th, here (the "
          "printout has them all)"},
         1,
         [digits](const tt::Run& r) {
             EXPECT_TRUE(shows(r, 79, 0, '9', 255));
             EXPECT_TRUE(blank(r, 0, 1));  // 'A' drawn at x = 640 would land here
             EXPECT_EQ(printed(r).at(0), digits + "ABCDE");
         }},
        {"code at the end", "ab^\n",
         {"A.TXT:1:3: warning: \"^\" at the end of the line has no colour character: the viewer ends the line "
          "there, drawing and printing nothing for it"},
         1,
         [](const tt::Run& r) {
             EXPECT_TRUE(shows(r, 1, 0, 'b', 255));
             EXPECT_TRUE(blank(r, 2, 0));
             EXPECT_EQ(printed(r).at(0), "ab");
         }},
        {"after the last line feed", "A\nBC",
         {"A.TXT:2:1: warning: the 2 bytes after the last line feed are never shown or printed: end the line "
          "with a line feed"},
         1,
         [](const tt::Run& r) {
             EXPECT_TRUE(blank(r, 0, 1));
             EXPECT_EQ(printed(r), std::vector<std::string>{"A"});
         }},
        {"a long tail", "A\n" + std::string(200, 'x'),
         {"A.TXT:2:1: warning: the 200 bytes after the last line feed are never shown or printed: end the line "
          "with a line feed"},
         1,
         [](const tt::Run& r) {
             EXPECT_TRUE(blank(r, 0, 1));
             EXPECT_TRUE(blank(r, 0, 2));
             EXPECT_EQ(printed(r), std::vector<std::string>{"A"});
         }},
        {"after 1Ah", std::string("A\n\x1A") + "B\n",
         {"A.TXT:2:1: warning: the 1Ah byte ends the text: the 2 bytes after it are never shown or printed"}, 1,
         [](const tt::Run& r) {
             EXPECT_TRUE(blank(r, 0, 1));
             EXPECT_EQ(printed(r), std::vector<std::string>{"A"});
         }},
        {"NUL byte", std::string("ab\0cd\n", 6),
         {"A.TXT:1:3: warning: a NUL byte ends the line here: the 2 bytes after it are neither shown nor "
          "printed"},
         1,
         [](const tt::Run& r) {
             EXPECT_TRUE(blank(r, 2, 0));
             EXPECT_TRUE(blank(r, 3, 0));
             EXPECT_EQ(printed(r).at(0), "ab");
         }},
        {"raw mode at the end", "^01^3x\n^3y\n",
         {"A.TXT:1:1: note: raw mode, switched on here, is still on at the end of the line: it ends there "
          "anyway, every line starts outside raw mode"},
         2,
         [](const tt::Run& r) {
             EXPECT_TRUE(shows(r, 0, 0, '^', 255));
             EXPECT_TRUE(shows(r, 0, 1, 'y', 253));  // "^3" is a code again
             EXPECT_EQ(printed(r), (std::vector<std::string>{"^3x", "y"}));
         }},
        {"unusual colour code", "^Bx\n",
         {"A.TXT:1:1: warning: \"^B\" draws \"x\" in colour 12 (12, 36, 243) on the background picture's colour 1 "
          "(0, 0, 255): contrast 1.05:1, invisible",
          "A.TXT:1:1: note: unusual colour code \"^\" + \"B\": selects colour 12"},
         1,
         [](const tt::Run& r) { EXPECT_TRUE(shows(r, 0, 0, 'x', 12)); }},
        {"tab", "a\tb\n",
         {"A.TXT:1:2: warning: tab (09h) is drawn as \"\u25CB\" and sent to the printer as a tab; `tvmag convert "
          "--expand-tabs A.TXT OUT` turns tabs into blanks"},
         1,
         [](const tt::Run& r) {
             EXPECT_TRUE(shows(r, 1, 0, 0x09, 255));
             EXPECT_TRUE(shows(r, 2, 0, 'b', 255));
         }},
        {"UTF-8", "Gr\xC3\xBC\xC3\x9F" "e\n",
         {"A.TXT:1:3: error: the article is UTF-8, not code page 437: \"\u00FC\" shows as the 2 characters "
          "\"\u251C\u255D\" (and 1 more character like it); convert it with `tvmag convert --to cp437 A.TXT OUT`"},
         1,
         [](const tt::Run& r) {
             EXPECT_TRUE(shows(r, 2, 0, 0xC3, 255));
             EXPECT_TRUE(shows(r, 3, 0, 0xBC, 255));
             EXPECT_TRUE(shows(r, 6, 0, 'e', 255));
         }},
        {"degree sign", "40\xF8" "C\n",
         {"A.TXT:1:3: warning: \"\u00B0C\" is a colour code, not a degree sign: it selects colour 67 and neither "
          "character is drawn; raw mode shows them: \"^01\u00B0C^00\""},
         1,
         [](const tt::Run& r) {  // "°C" draws neither character
             EXPECT_TRUE(shows(r, 1, 0, '0', 255));
             EXPECT_TRUE(blank(r, 2, 0));
             EXPECT_TRUE(blank(r, 3, 0));
             EXPECT_EQ(printed(r).at(0), "40");
         }},
        {"invisible after ^6", "2^6 = 64\n",
         {"A.TXT:1:2: warning: \"^6\" draws \" = 64\" in colour 0 (0, 0, 255) on the background picture's colour 1 "
          "(0, 0, 255): contrast 1.00:1, invisible"},
         1,
         [](const tt::Run& r) {  // drawn in colour 0: on screen both are the colour the finding names
             EXPECT_TRUE(shows(r, 2, 0, '=', 0));
             EXPECT_EQ(rgb(r.shots[0], 0), "(0, 0, 255)");
             EXPECT_EQ(rgb(r.shots[0], 1), "(0, 0, 255)");
             EXPECT_EQ(printed(r).at(0), "2 = 64");
         }},
        {"hard to read after ^S", "a^Sword\n",
         {"A.TXT:1:2: warning: \"^S\" draws \"word\" in colour 29 (28, 85, 227) on the background picture's colour "
          "1 (0, 0, 255): contrast 1.41:1, hard to read",
          "A.TXT:1:2: note: unusual colour code \"^\" + \"S\": selects colour 29"},
         1,
         [](const tt::Run& r) { EXPECT_TRUE(shows(r, 1, 0, 'w', 29)); }},
        {"^01 and a digit", "^010 out of 10 points^5\n",
         {"A.TXT:1:1: warning: \"^010\" is read as \"^01\" (raw mode on: the codes after it are drawn as they are) "
          "and \"0\"; for colour 250 followed by \"10\", write \"\u00B0\u00B710\""},
         1,
         [](const tt::Run& r) {  // the "1" is gone and "^5" is drawn
             EXPECT_TRUE(shows(r, 0, 0, '0', 255));
             EXPECT_TRUE(shows(r, 18, 0, '^', 255));
             EXPECT_EQ(printed(r).at(0), "0 out of 10 points^5");
         }},
        {"byte order mark", "\xEF\xBB\xBFHallo \x81\n",
         {"A.TXT:1:1: warning: a UTF-8 byte order mark (EFh BBh BFh) starts the file: the viewer draws it as the 3 "
          "characters \"\u2229\u2557\u2510\""},
         1,
         [](const tt::Run& r) {
             EXPECT_TRUE(shows(r, 0, 0, 0xEF, 255));
             EXPECT_TRUE(shows(r, 3, 0, 'H', 255));
         }},
    };
}

TEST(TvmagCheck, EachFindingAsTheViewerShowsIt) {
    // For each case, the findings are checked first with the fixture background. Then the viewer
    // runs on the same text, and its printout and screen are checked.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        tt::TempDir dir;
        tt::write_pictures(dir);
        dir.write("A.TXT", c.text);
        // Checked against the pictures it is shown with.
        tvmag::Pictures pics = tvmag::check_pictures(dir.path);
        ASSERT_TRUE(pics.have_backdrop);
        // The checker is given the background so that it can judge contrast against the picture's
        // own colours.
        tvmag::ArticleReport rep = tvmag::check_article("A.TXT", bytes_of(c.text), &pics.backdrop);
        EXPECT_EQ(findings(rep), c.expect);
        EXPECT_EQ(rep.slots, c.lines);
        EXPECT_EQ(rep.pages, 1);

        tt::Run run = tt::run_viewer(dir, {"A.TXT"}, kShowAndPrint);
        // Exited means the script's esc ended the viewer normally, so the printer stream is
        // complete.
        ASSERT_EQ(run.result.end, host::SessionResult::Exited);
        ASSERT_EQ(run.shots.size(), 1u);
        EXPECT_EQ(static_cast<int>(printed(run).size()), c.lines);
        c.on_viewer(run);
    }
}

std::string page_down(int times) {
    std::string s;
    // Each pgdn is held 50 ms, followed by a 200 ms wait for the page to be drawn.
    for (int i = 0; i < times; ++i) s += "press pgdn\nwait 50\nrelease pgdn\nwait 200\n";
    return s;
}

TEST(TvmagCheck, The601stLineNeverAppears) {
    std::string text;
    // Lines L0 to L600 make 601 lines. The 601st is past the viewer's 600, so 600 slots fill 24
    // pages of 25.
    for (int i = 0; i <= 600; ++i) text += "L" + std::to_string(i) + "\n";
    tvmag::ArticleReport rep = tvmag::check_article("A.TXT", bytes_of(text));
    EXPECT_EQ(findings(rep), std::vector<std::string>{
                                 "A.TXT:601:1: error: the viewer keeps 600 lines: from here on nothing is shown or printed"});
    EXPECT_EQ(rep.slots, 600);
    EXPECT_EQ(rep.pages, 24);

    tt::TempDir dir;
    tt::write_pictures(dir);
    dir.write("A.TXT", text);
    // 23 page-downs reach page 24, the last, which is shot a. One more gives the empty page, shot
    // b, and another must change nothing, shot c.
    tt::Run run = tt::run_viewer(dir, {"A.TXT"},
                                 "wait 2000\nmouse 600 450\nwait 50\n" + page_down(23) + "shot a.png\n" + page_down(1) +
                                     "shot b.png\n" + page_down(1) + "shot c.png\npress p\nwait 50\nrelease p\nwait 3000\n"
                                     "press esc\nwait 50\nrelease esc\nwait 2000\n");
    ASSERT_EQ(run.shots.size(), 3u);
    auto lines = printed(run);
    ASSERT_EQ(lines.size(), 600u);
    EXPECT_EQ(lines.back(), "L599");
    // Past page 1 the text area is cleared to colour 0. Rows 0 to 400 are expected as 0, and the
    // background is expected from row 401 on.
    std::vector<uint8_t> cleared(under().size(), 0);
    for (int i = 401 * W; i < static_cast<int>(cleared.size()); ++i) cleared[i] = under()[i];
    // With 16-pixel rows, row 24 is the last of the 400-pixel text area.
    for (int k = 0; k < 4; ++k)  // "L599" on the last page's last row
        EXPECT_TRUE(tt::cell_shows(run.shots[0], k, 24, static_cast<uint8_t>("L599"[k]), 255, cleared));
    // Past it the viewer pages once onto an empty page, and no further.
    for (int i = 0; i < 400 * W; ++i) ASSERT_EQ(run.shots[1].pixels[i], 0) << i;
    EXPECT_EQ(run.shots[2].pixels, run.shots[1].pixels);
}

// A line over 90 bytes that reaches slot 601 loses its rest there.
TEST(TvmagCheck, TheLimitInsideAWrappedLine) {
    // The table fills up inside a line over 90 bytes: the viewer keeps none of it.
    std::string text;
    for (int i = 0; i < 599; ++i) text += "L" + std::to_string(i) + "\n";
    // Lines L0 to L598 take 599 slots. The 100-byte line would need slots 600 and 601, and the
    // viewer keeps none of it. So the report counts 599 slots and the printout ends at L598.
    text += std::string(90, 'a') + "bcdefghijk\n";
    tvmag::ArticleReport rep = tvmag::check_article("A.TXT", bytes_of(text));
    EXPECT_EQ(findings(rep), (std::vector<std::string>{
                                 "A.TXT:600:1: error: the viewer keeps 600 lines: from here on nothing is shown or "
                                 "printed"}));
    EXPECT_EQ(rep.slots, 599);
    tt::TempDir dir;
    tt::write_pictures(dir);
    dir.write("A.TXT", text);
    tt::Run run = tt::run_viewer(dir, {"A.TXT"}, kShowAndPrint);
    auto lines = printed(run);
    ASSERT_EQ(lines.size(), 599u);
    EXPECT_EQ(lines.back(), "L598");
}

// --- the pictures ---


std::vector<std::string> picture_findings(const std::vector<uint8_t>& bytes, bool pointer) {
    std::vector<std::string> out;
    for (const auto& f : tvmag::check_picture("P.VXG", bytes, pointer)) out.push_back(tvmag::format(f));
    return out;
}

// The fixture background has no pixel of entry 2 in any of the three click areas.
const std::string kButtonsNoFlash[3] = {
    "P.VXG:1:1: warning: the print button's click area (x 13-135, y 420-456) has no pixel of palette entry 2: it "
    "will not flash",
    "P.VXG:1:1: warning: the page back button's click area (x 465-524, y 402-477) has no pixel of palette entry 2: "
    "it will not flash",
    "P.VXG:1:1: warning: the page forward button's click area (x 563-622, y 402-477) has no pixel of palette entry "
    "2: it will not flash"};

// A background whose buttons are drawn in palette entry 2.
pcx::Image flashing_background() {
    // The band at y 430 to 439, x 20 to 619, crosses all three click areas: x 13-135, 465-524 and
    // 563-622. It gives each area pixels of entry 2.
    pcx::Image img = tt::background_image();
    for (int y = 430; y < 440; ++y)
        for (int x = 20; x < 620; ++x) img.pixels[y * W + x] = 2;
    return img;
}

TEST(TvmagCheck, PicturesAsTheViewerShowsThem) {
    EXPECT_EQ(picture_findings(pcx::encode(flashing_background()), false), std::vector<std::string>{});
    EXPECT_EQ(picture_findings(pcx::encode(tt::pointer_image()), true), std::vector<std::string>{});
    EXPECT_EQ(picture_findings(pcx::encode(tt::background_image()), false),
              std::vector<std::string>(std::begin(kButtonsNoFlash), std::end(kButtonsNoFlash)));

    struct PictureCase {
        const char* what;
        std::vector<uint8_t> background;
        std::vector<std::string> expect;
        std::function<void(const tt::Run&)> on_viewer;
        bool pointer = false;
    };
    const auto good = pcx::encode(flashing_background());
    // A quarter-size background of entry 1 whose first row is entry 5, so its edges show on
    // screen.
    pcx::Image small_img{320, 200, std::vector<uint8_t>(320 * 200, 1), flashing_background().palette};
    for (int x = 0; x < 320; ++x) small_img.pixels[x] = 5;
    auto small = pcx::encode(small_img);
    // In a PCX header, byte 3 is the bits per pixel and byte 65 the number of planes. This makes a
    // 1-bit, 4-plane header over 8-bit data.
    auto planes = good;
    planes[3] = 1;
    planes[65] = 4;
    auto no_marker = good;
    // In a 256-colour PCX, the byte 769 from the end is the 0Ch palette marker. Clearing it leaves
    // the palette bytes as they were.
    no_marker[no_marker.size() - 769] = 0;
    // A 642-wide image whose last two columns are entry 7. They show where each row's padding
    // lands.
    pcx::Image wide_img{642, 480, std::vector<uint8_t>(642 * 480, 1), flashing_background().palette};
    for (int y = 0; y < 480; ++y) wide_img.pixels[y * 642 + 640] = wide_img.pixels[y * 642 + 641] = 7;  // padding
    auto wide = pcx::encode(wide_img);
    wide[8] = 0x7F;  // Xmax 639: 640 wide, but rows of 642 bytes
    wide[9] = 0x02;
    // No runs: one byte a pixel, so 4000 bytes of data are 4000 pixels.
    pcx::Image checker = flashing_background();
    // Entries 1 and 3 alternate, so no two neighbours match and the encoder writes no runs. Pixel
    // i is 1 for odd i.
    for (size_t i = 0; i < checker.pixels.size(); ++i) checker.pixels[i] = i % 2 ? 1 : 3;
    auto cut = pcx::encode(checker);
    // The 128-byte header plus 4000 data bytes. The rest of the data and the palette are cut off.
    cut.resize(128 + 4000);
    auto odd = wide;
    odd[8] = 0x80;  // Xmax 640: 641 wide, rows of 642 bytes as PCX pads them
    // A pointer two columns too wide, with entry 7 in columns 10 and 11.
    pcx::Image ptr12{12, 20, std::vector<uint8_t>(240, 15), tt::pointer_image().palette};
    for (int y = 0; y < 20; ++y) ptr12.pixels[y * 12 + 10] = ptr12.pixels[y * 12 + 11] = 7;
    std::vector<PictureCase> pcases = {
        {"not 8-bit one-plane", planes,
         {"P.VXG:1:1: error: not an 8-bit one-plane run-length PCX picture (bits per pixel 1, planes 4, encoding 1): "
          "the viewer decodes it as one anyway"},
         [](const tt::Run& r) {  // every byte taken as a pixel all the same
             const auto& want = flashing_background().pixels;
             EXPECT_TRUE(std::equal(want.begin(), want.begin() + 290 * W, r.shots[0].pixels.begin()));
         }},
        {"size", small,
         {"P.VXG:1:1: error: the background is 320 x 200, not 640 x 480"},
         [](const tt::Run& r) {  // a quarter of the screen; no buttons below the text
             // The image is drawn at its own size in the top-left corner. Pixel 320 of row 0 lies
             // just past it and stays 0.
             EXPECT_EQ(r.shots[0].pixels[0], 5);
             EXPECT_EQ(r.shots[0].pixels[W], 1);
             EXPECT_EQ(r.shots[0].pixels[320], 0);
             EXPECT_EQ(r.shots[0].pixels[440 * W + 50], 0);
         }},
        {"bytes per line", wide,
         {"P.VXG:1:1: error: bytes per line 642 is not the width 640: the viewer takes every decoded byte as a "
          "pixel, so rows shift",
          kButtonsNoFlash[0], kButtonsNoFlash[1], kButtonsNoFlash[2]},
         [](const tt::Run& r) {  // each row's two padding bytes push the next rows right
             // Screen row y starts 2y bytes into the image's row y. So row 1 begins with row 0's
             // two padding bytes, and row 2's padding lands at x 2 and 3.
             EXPECT_EQ(r.shots[0].pixels[639], 1);
             EXPECT_EQ(r.shots[0].pixels[W], 7);
             EXPECT_EQ(r.shots[0].pixels[W + 1], 7);
             EXPECT_EQ(r.shots[0].pixels[W + 2], 1);
             EXPECT_EQ(r.shots[0].pixels[2 * W + 2], 7);
             EXPECT_EQ(r.shots[0].pixels[2 * W + 3], 7);
         }},
        {"odd width", odd,
         {"P.VXG:1:1: error: the background is 641 x 480, not 640 x 480",
          "P.VXG:1:1: error: odd width 641: PCX rows have an even length, the viewer's rows do not"},
         [](const tt::Run& r) {  // each row's padding byte starts the next row
             EXPECT_EQ(r.shots[0].pixels[W], 7);
             EXPECT_EQ(r.shots[0].pixels[W + 1], 1);
             EXPECT_EQ(r.shots[0].pixels[2 * W], 7);
         }},
        {"pointer size", pcx::encode(ptr12),
         {"P.VXG:1:1: error: the pointer is 12 x 20, not 10 x 20"},
         [](const tt::Run& r) {  // taken in rows of 10: the second row starts with the first's last two
             // The pointer is drawn at the mouse position (300, 300). Pixel (309, 300) is its row
             // 0, column 9, and row 1 begins with data bytes 10 and 11, both 7.
             EXPECT_EQ(r.shots[0].pixels[300 * W + 309], 15);
             EXPECT_EQ(r.shots[0].pixels[301 * W + 300], 7);
             EXPECT_EQ(r.shots[0].pixels[301 * W + 301], 7);
             EXPECT_EQ(r.shots[0].pixels[301 * W + 302], 15);
         },
         true},
        {"no palette marker", no_marker,
         {"P.VXG:1:1: error: no 0Ch palette marker 769 bytes before the end: the viewer takes the last 768 bytes "
          "as the palette all the same"},
         [](const tt::Run& r) {
             // With the marker gone, the last 768 bytes are still the fixture palette, so the
             // screen's DAC must equal it.
             EXPECT_EQ(std::vector<uint8_t>(r.shots[0].dac.begin(), r.shots[0].dac.end()), tt::fixture_palette6());
         }},
        {"short file", cut,
         {"P.VXG:1:1: error: no 0Ch palette marker 769 bytes before the end: the viewer takes the last 768 bytes "
          "as the palette all the same",
          "P.VXG:1:1: error: the file ends after 4000 of its 307200 pixels: the rest is drawn in colour 255"},
         [](const tt::Run& r) {
             // Pixel 3999 is odd and therefore 1. From pixel 4000 to the screen's end, colour 255
             // fills.
             EXPECT_EQ(r.shots[0].pixels[3999], 1);
             EXPECT_EQ(r.shots[0].pixels[4000], 255);
             EXPECT_EQ(r.shots[0].pixels[479 * W + 600], 255);
         }},
    };
    for (const auto& c : pcases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(picture_findings(c.background, c.pointer), c.expect);
        tt::TempDir dir;
        tt::write_pictures(dir);
        // plomvex3.vxg is the pointer picture the viewer loads and plomvex4.vxg the background, as
        // the missing-picture messages name them.
        dir.write(c.pointer ? "plomvex3.vxg" : "plomvex4.vxg", c.background);
        // An empty article, so only the pictures are on screen.
        dir.write("A.TXT", "");
        tt::Run run = tt::run_viewer(dir, {"A.TXT"}, "wait 2000\nmouse 300 300\nwait 50\nshot a.png\n");
        ASSERT_EQ(run.shots.size(), 1u);
        c.on_viewer(run);
    }
}

// The flash changes palette entry 2 only: a click area without that colour
// looks the same before and during it.
TEST(TvmagCheck, ButtonsWithoutEntry2DoNotFlash) {
    for (bool with2 : {false, true}) {
        SCOPED_TRACE(with2);
        tt::TempDir dir;
        tt::write_pictures(dir);
        // Only the `with2` run replaces the background, so the other keeps the fixture picture
        // with no entry 2 in its buttons.
        if (with2) pcx::write_file(dir.path + "/plomvex4.vxg", flashing_background());
        dir.write("A.TXT", "x\n");
        auto found = picture_findings(pcx::encode(with2 ? flashing_background() : tt::background_image()), false);
        EXPECT_EQ(found.size(), with2 ? 0u : 3u);
        // Shots before and in the middle of the print flash (8 retraces).
        tt::Run run = tt::run_viewer(dir, {"A.TXT"},
                                     "wait 2000\nmouse 300 300\nwait 50\nshot a.png\nmouse 50 440\nbutton left down\n"
                                     "wait 60\nshot b.png\nbutton left up\nwait 2000\n");
        ASSERT_EQ(run.shots.size(), 2u);
        // Colours are read through each shot's DAC, because the flash changes entry 2's colour and
        // not the pixels.
        auto colour = [](const sim::Picture& p, int x, int y) {
            uint8_t i = p.pixels[y * W + x];
            return std::vector<uint8_t>{p.dac[3 * i], p.dac[3 * i + 1], p.dac[3 * i + 2]};
        };
        bool changed = false;
        for (int y = 420; y <= 456; ++y)
            for (int x = 13; x <= 135; ++x)
                if (x > 60 || y < 440)  // away from the pointer
                    changed |= colour(run.shots[0], x, y) != colour(run.shots[1], x, y);
        EXPECT_EQ(changed, with2);
    }
}

TEST(TvmagCheck, MissingPictureAndExitStatus) {
    tt::TempDir dir;
    tt::write_pictures(dir);
    dir.write("A.TXT", "Hallo\n");
    dir.write("B.TXT", "Gr\xC3\xBC\xC3\x9F" "e\n");
    std::ostringstream out, err;
    // Warnings alone give status 0. The three in the picture summary are the buttons that do not
    // flash.
    EXPECT_EQ(tvmag::check_main({"--drive", dir.path, dir.path + "/A.TXT"}, out, err), 0);
    EXPECT_NE(out.str().find("pictures in " + dir.path + ": 0 errors, 3 warnings\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("A.TXT: 1 line, 1 page, 0 errors, 0 warnings\n"), std::string::npos) << out.str();
    out.str("");
    // One article with an error makes the status 1. The summary names that article's single error.
    EXPECT_EQ(tvmag::check_main({"--drive", dir.path, dir.path + "/A.TXT", dir.path + "/B.TXT"}, out, err), 1);
    EXPECT_NE(out.str().find("B.TXT: 1 line, 1 page, 1 error, 0 warnings\n"), std::string::npos) << out.str();
    // No article, or one that does not exist, is a usage error: status 2.
    EXPECT_EQ(tvmag::check_main({"--drive", dir.path}, out, err), 2);
    EXPECT_EQ(tvmag::check_main({"--drive", dir.path, dir.path + "/NONE.TXT"}, out, err), 2);

    fs::remove(dir.path + "/plomvex4.vxg");
    out.str("");
    // A missing background is an error for every article checked, so the status is 1.
    EXPECT_EQ(tvmag::check_main({"--drive", dir.path, dir.path + "/A.TXT"}, out, err), 1);
    EXPECT_NE(out.str().find(dir.path + "/plomvex4.vxg: error: the background picture is not there (looked for in " +
                             dir.path + ", the viewer's current directory; --drive DIR names another): the viewer "
                             "stops with \"PCX-Datei kann nicht geladen werden!\"\n"),
              std::string::npos)
        << out.str();
    // The viewer itself stops with status 1 and the message the finding quotes.
    tt::Run run = tt::run_viewer(dir, {"A.TXT"}, "wait 2000\n");
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.console, "PCX-Datei kann nicht geladen werden!\n");
}

// --- pages ---

TEST(TvmagPages, EachPageIsTheRunnersScreenshot) {
    tt::TempDir dir;
    tt::write_pictures(dir);
    std::string text;
    std::vector<std::string> want;
    for (int i = 0; i < 30; ++i) {
        // Each line holds characters HTML must escape and the byte 84h. `want` holds the expected
        // HTML: "<b>&amp;" becomes "&lt;b&gt;&amp;amp;" and 84h becomes ä.
        std::string line = "Zeile " + std::to_string(i) + " <b>&amp; \x84";
        text += "^" + std::to_string(i % 10) + line + "\n";
        want.push_back("Zeile " + std::to_string(i) + " &lt;b&gt;&amp;amp; \u00E4");
    }
    // In raw mode "^3" is drawn as text and "^00" ends raw mode, so the page shows "^3raw". The
    // article then has 31 lines, which makes 2 pages.
    text += "^01^3raw^00\n";
    want.push_back("^3raw");
    dir.write("A.TXT", text);
    std::ostringstream out, err;
    const std::string outdir = dir.path + "/out";
    // pages_main renders the pages itself. The runner's shots below must match its PNG files byte
    // for byte.
    ASSERT_EQ(tvmag::pages_main({"--drive", dir.path, dir.path + "/A.TXT", "-o", outdir}, out, err), 0) << err.str();
    EXPECT_TRUE(fs::exists(outdir + "/page-01.png"));
    EXPECT_TRUE(fs::exists(outdir + "/page-02.png"));
    EXPECT_FALSE(fs::exists(outdir + "/page-03.png"));

    // The headless runner, told the same steps.
    std::string script = "wait 2000\nmouse " + std::to_string(tvmag::kParkX) + " " + std::to_string(tvmag::kParkY) +
                         "\nwait 100\nshot r1.png\npress pgdn\nwait 50\nrelease pgdn\nwait 500\nshot r2.png\n"
                         "press esc\nwait 50\nrelease esc\nwait 2000\n";
    dir.write("s.txt", script);
    std::string console;
    ASSERT_EQ(tt::run_process("cd " + dir.path + " && " TVIEWTM_BIN " --headless --script s.txt A.TXT", console), 0);
    EXPECT_EQ(slurp(outdir + "/page-01.png"), slurp(dir.path + "/r1.png"));
    EXPECT_EQ(slurp(outdir + "/page-02.png"), slurp(dir.path + "/r2.png"));

    std::string html = slurp(outdir + "/index.html");
    for (const auto& w : want) EXPECT_NE(html.find(w), std::string::npos) << w;
    // The text's "<b>" must appear only escaped, never as a tag.
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    // "^3" gives colour 253: (63, 63 * 3 / 4 ... ) of the fixture palette, widened.
    auto pal = tt::fixture_palette6();
    char c253[8];
    host::Rgb c = host::dac_rgb(pal.data(), 253);
    std::snprintf(c253, sizeof c253, "#%02x%02x%02x", c.r, c.g, c.b);
    EXPECT_NE(html.find(std::string("<span style=\"color:") + c253 + "\">Zeile 3 "), std::string::npos);
}

TEST(TvmagPages, A601LineArticleHas24Pages) {
    tt::TempDir dir;
    tt::write_pictures(dir);
    std::string text;
    for (int i = 0; i <= 600; ++i) text += "L" + std::to_string(i) + "\n";
    dir.write("A.TXT", text);
    std::ostringstream out, err;
    // The lost line is an error: nothing is written unless forced.
    ASSERT_EQ(tvmag::pages_main({"--drive", dir.path, dir.path + "/A.TXT", "-o", dir.path + "/out"}, out, err), 1);
    EXPECT_FALSE(fs::exists(dir.path + "/out"));
    EXPECT_EQ(err.str(), dir.path + "/A.TXT:601:1: error: the viewer keeps 600 lines: from here on nothing is shown or "
                                    "printed\ntvmag: " + dir.path + "/A.TXT: 1 error (see `tvmag check`): nothing "
                                    "written; --force writes it all the same\n");
    // With --force, the 600 kept lines give 24 pages. The lost line L600 appears nowhere in the
    // HTML.
    ASSERT_EQ(tvmag::pages_main({"--force", "--drive", dir.path, dir.path + "/A.TXT", "-o", dir.path + "/out"}, out,
                                err), 0);
    EXPECT_TRUE(fs::exists(dir.path + "/out/page-24.png"));
    EXPECT_FALSE(fs::exists(dir.path + "/out/page-25.png"));
    std::string html = slurp(dir.path + "/out/index.html");
    EXPECT_NE(html.find(">L599<"), std::string::npos);
    EXPECT_EQ(html.find(">L600<"), std::string::npos);
}

// --- text ---

TEST(TvmagText, ThePrintoutsLinesConverted) {
    tt::TempDir dir;
    tt::write_pictures(dir);
    // The article has a ^3 code, an 85-byte line, a raw-mode line with a tab, a line ending in
    // "^", and "tail" after the last line feed.
    std::string text = "^3Gr\x81\xE1" "e\n" + std::string(85, 'x') + "\n^01^3x\x09y^00\nab^\n" + "tail";
    dir.write("A.TXT", text);
    tt::Run run = tt::run_viewer(dir, {"A.TXT"}, kShowAndPrint);
    const auto& prn = run.result.printer;
    ASSERT_GT(prn.size(), tvmag::kBoxBytes);
    std::ostringstream out, err;
    ASSERT_EQ(tvmag::text_main({dir.path + "/A.TXT"}, out, err), 0) << err.str();
    // `text` prints the printer's stream without the box and without its last byte.
    EXPECT_EQ(out.str(), host::printer_to_utf8(prn.data() + tvmag::kBoxBytes, prn.size() - tvmag::kBoxBytes - 1));
    // The code is dropped and all 85 x's are kept. The raw line shows "^3", and the tab becomes
    // the glyph ○. "^00" and the final "^" print nothing, and "tail" is gone.
    EXPECT_EQ(out.str(), "Grüße\n" + std::string(85, 'x') + "\n^3x\u25CBy\nab\n");
    std::ostringstream boxed;
    ASSERT_EQ(tvmag::text_main({"--box", dir.path + "/A.TXT"}, boxed, err), 0);
    // With --box, the box is included, starting with its top-left corner.
    EXPECT_EQ(boxed.str(), host::printer_to_utf8(prn.data(), prn.size() - 1));
    EXPECT_EQ(boxed.str().rfind("\u250C", 0), 0u);
    EXPECT_EQ(tvmag::text_main({}, out, err), 2);
    EXPECT_EQ(tvmag::text_main({dir.path + "/NONE"}, out, err), 2);
}

// --- convert ---

TEST(TvmagConvert, BothWaysAndACharacterWithoutCp437Form) {
    tt::TempDir dir;
    // The input starts with a byte order mark and holds ü, ß, °, a box-drawing line and a colour
    // code.
    const std::string utf8 = "\xEF\xBB\xBF" "Grüße, 20°C ─ ^3bunt\nzweite Zeile\n";
    dir.write("in.txt", utf8);
    std::ostringstream out, err;
    ASSERT_EQ(tvmag::convert_main({"--to", "cp437", dir.path + "/in.txt", dir.path + "/out.txt"}, out, err), 0)
        << err.str();
    EXPECT_EQ(slurp(dir.path + "/out.txt"), "Gr\x81\xE1" "e, 20\xF8" "C \xC4 ^3bunt\nzweite Zeile\n");
    ASSERT_EQ(tvmag::convert_main({"--to", "utf-8", dir.path + "/out.txt", dir.path + "/back.txt"}, out, err), 0);
    // Converting back gives the input without its byte order mark.
    EXPECT_EQ(slurp(dir.path + "/back.txt"), utf8.substr(3));

    // A snowman has no code page 437 form: named, and OUT is not written.
    dir.write("bad.txt", "ok\nab\u2603c \u20AC\n");
    dir.write("kept.txt", "old");
    std::ostringstream err2;
    EXPECT_EQ(tvmag::convert_main({"--to", "cp437", dir.path + "/bad.txt", dir.path + "/kept.txt"}, out, err2), 1);
    EXPECT_EQ(err2.str(), dir.path + "/bad.txt:2:3: error: \"\u2603\" (U+2603) has no code page 437 form; choose the "
                                     "text written for it with --replace '\u2603=TEXT'\n" + dir.path +
                              "/bad.txt:2:6: error: \"\u20AC\" (U+20AC) has no code page 437 form; --translit writes EUR for "
                              "it\n" + dir.path +
                              "/bad.txt: 2 errors, " + dir.path + "/kept.txt not written\n");
    // A failed conversion leaves an existing OUT as it was, and never creates a new one.
    EXPECT_EQ(slurp(dir.path + "/kept.txt"), "old");
    EXPECT_EQ(tvmag::convert_main({"--to", "cp437", dir.path + "/bad.txt", dir.path + "/new.txt"}, out, err2), 1);
    EXPECT_FALSE(fs::exists(dir.path + "/new.txt"));
    std::set<std::string> left;  // no half file (NAME.part) left behind
    for (const auto& e : fs::directory_iterator(dir.path)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"in.txt", "out.txt", "back.txt", "bad.txt", "kept.txt"}));
    // An unknown target encoding is a usage error: status 2.
    EXPECT_EQ(tvmag::convert_main({"--to", "latin1", dir.path + "/in.txt", dir.path + "/x"}, out, err2), 2);
}

// The program itself: its exit statuses and the compiler form on stdout.
TEST(TvmagProgram, ExitStatusAndOutput) {
    tt::TempDir dir;
    tt::write_pictures(dir);
    dir.write("A.TXT", "ab^\n");
    std::string out;
    // TVMAG_BIN is a string literal, so the command line is built by concatenation. With no
    // arguments the status is 2.
    EXPECT_EQ(tt::run_process(TVMAG_BIN " 2>/dev/null", out), 2);
    EXPECT_EQ(tt::run_process(TVMAG_BIN " check --bogus A.TXT 2>/dev/null", out), 2);
    // A warning alone leaves the status at 0.
    EXPECT_EQ(tt::run_process("cd " + dir.path + " && " TVMAG_BIN " check A.TXT", out), 0);
    EXPECT_NE(out.find("A.TXT:1:3: warning: \"^\" at the end of the line"), std::string::npos) << out;
    EXPECT_NE(out.find("A.TXT: 1 line, 1 page, 0 errors, 1 warning\n"), std::string::npos) << out;
    EXPECT_EQ(tt::run_process("cd " + dir.path + " && " TVMAG_BIN " text A.TXT", out), 0);
    EXPECT_EQ(out, "ab\n");
}

}  // namespace

namespace {

tvmag::Backdrop fixture_backdrop(const tt::TempDir& dir) {
    // Writes the pictures into `dir` and returns the checked background, so a test can add
    // articles to the same folder.
    tt::write_pictures(dir);
    return tvmag::check_pictures(dir.path).backdrop;
}

// A UTF-8 article: one error, then exactly the findings of the text
// `convert` makes of it, at the columns the author's editor shows.
TEST(TvmagCheck, AUtf8ArticleIsCheckedAsConverted) {
    tt::TempDir dir;
    tvmag::Backdrop bd = fixture_backdrop(dir);
    const std::string utf8 = "\xEF\xBB\xBF\u201EGr\u00FC\u00DFe\u201C: 40\u00B0C\n\u00C4\t2^6x\n";
    tvmag::ArticleReport rep = tvmag::check_article("A.TXT", bytes_of(utf8), &bd);
    const std::vector<std::string> want = {
        "A.TXT:1:1: error: the article is UTF-8 with a byte order mark, not code page 437: the byte order mark shows "
        "as the 3 characters \"\u2229\u2557\u2510\" (and 6 more characters like it); convert it with `tvmag convert "
        "--to cp437 --translit A.TXT OUT`",
        "A.TXT:1:1: error: \"\u201E\" (U+201E) has no code page 437 form; --translit writes \" for it",
        "A.TXT:1:7: error: \"\u201C\" (U+201C) has no code page 437 form; --translit writes \" for it",
        "A.TXT:1:12: warning: \"\u00B0C\" is a colour code, not a degree sign: it selects colour 67 and neither "
        "character is drawn; raw mode shows them: \"^01\u00B0C^00\"",
        "A.TXT:2:2: warning: tab (09h) is drawn as \"\u25CB\" and sent to the printer as a tab; `tvmag convert "
        "--to cp437 --translit --expand-tabs A.TXT OUT` turns tabs into blanks",
        "A.TXT:2:4: warning: \"^6\" draws \"x\" in colour 0 (0, 0, 255) on the background picture's colour 1 (0, 0, "
        "255): contrast 1.00:1, invisible"};
    EXPECT_EQ(findings(rep), want);
    EXPECT_EQ(rep.lines, 2);

    // The same findings after --translit, but for the encoding's (and the tab advice).
    dir.write("u.txt", utf8);
    std::ostringstream out, err;
    ASSERT_EQ(tvmag::convert_main({"--to", "cp437", "--translit", dir.path + "/u.txt", dir.path + "/c.txt"}, out, err),
              0)
        << err.str();
    EXPECT_EQ(err.str(), dir.path + "/u.txt:1:1: note: \"\u201E\" (U+201E) is written as \"\n" + dir.path +
                             "/u.txt:1:7: note: \"\u201C\" (U+201C) is written as \"\n");
    auto converted = bytes_of(slurp(dir.path + "/c.txt"));
    // Both quote marks become ", Ä becomes 8Eh, and the byte order mark is dropped.
    EXPECT_EQ(converted, bytes_of("\"Gr\x81\xE1" "e\": 40\xF8" "C\n\x8E\t2^6x\n"));
    // The first three findings (the encoding and the two quote marks) are gone. The tab advice no
    // longer suggests the options the text was converted with.
    std::vector<std::string> after(want.begin() + 3, want.end());
    after[1] = "A.TXT:2:2: warning: tab (09h) is drawn as \"\u25CB\" and sent to the printer as a tab; `tvmag "
               "convert --expand-tabs A.TXT OUT` turns tabs into blanks";
    EXPECT_EQ(findings(tvmag::check_article("A.TXT", converted, &bd)), after);
}

// Past the first page the text stands on the cleared colour 0.
TEST(TvmagCheck, OnLaterPagesTheGroundIsColour0) {
    tt::TempDir dir;
    tvmag::Backdrop bd = fixture_backdrop(dir);
    std::string text;
    for (int i = 0; i < 25; ++i) text += "L" + std::to_string(i) + "\n";
    text += "^7blue\n";
    tvmag::ArticleReport rep = tvmag::check_article("A.TXT", bytes_of(text), &bd);
    EXPECT_EQ(findings(rep), std::vector<std::string>{"A.TXT:26:1: warning: \"^7\" draws \"blue\" in colour 1 (0, 0, "
                                                      "255) on the cleared page's colour 0 (0, 0, 255): contrast "
                                                      "1.00:1, invisible"});
    dir.write("A.TXT", text);
    tt::Run run = tt::run_viewer(dir, {"A.TXT"}, "wait 2000\nmouse 600 450\nwait 50\n" + page_down(1) + "shot a.png\n");
    ASSERT_EQ(run.shots.size(), 1u);
    std::vector<uint8_t> cleared(W * 480, 0);
    // The ground is all colour 0, the cleared page. Entry 1 and entry 0 show the same RGB, so
    // "blue" is invisible.
    EXPECT_TRUE(tt::cell_shows(run.shots[0], 0, 0, 'b', 1, cleared));
    EXPECT_EQ(rgb(run.shots[0], 1), "(0, 0, 255)");
    EXPECT_EQ(rgb(run.shots[0], 0), "(0, 0, 255)");
}

TEST(TvmagCheck, TheSummaryCountsLinesAndSlotsApart) {
    // The 100-byte line takes two slots (90 + 10), which makes 3 slots for 2 lines. Slots are
    // reported only when they differ from the lines, as the second summary shows.
    tvmag::ArticleReport rep = tvmag::check_article("A.TXT", bytes_of("a\n" + std::string(100, 'b') + "\n"));
    EXPECT_EQ(tvmag::summary("A.TXT", rep), "A.TXT: 2 lines, 3 table slots, 1 page, 0 errors, 2 warnings");
    rep = tvmag::check_article("A.TXT", bytes_of("a\nb\n"));
    EXPECT_EQ(tvmag::summary("A.TXT", rep), "A.TXT: 2 lines, 1 page, 0 errors, 0 warnings");
}

TEST(TvmagConvert, NotUtf8IsOneError) {
    tt::TempDir dir;
    // Code page 437 text, with byte 81h at column 3 of both lines. Only one error is reported, for
    // the first byte, not one per byte or per line.
    dir.write("in.txt", "Gr\x81\xE1" "e\nGr\x81\xE1" "e\n");
    std::ostringstream out, err;
    EXPECT_EQ(tvmag::convert_main({"--to", "cp437", dir.path + "/in.txt", dir.path + "/out.txt"}, out, err), 1);
    EXPECT_EQ(err.str(), dir.path + "/in.txt:1:3: error: the file is not UTF-8 (byte 81h here is no UTF-8 "
                                    "character): it may be code page 437 already, which `tvmag check` reads as it "
                                    "is\n" + dir.path + "/in.txt: 1 error, " + dir.path + "/out.txt not written\n");
    EXPECT_FALSE(fs::exists(dir.path + "/out.txt"));
}

TEST(TvmagConvert, TranslitAndColumnsInCharacters) {
    tt::TempDir dir;
    // Columns in characters: — is 5, … 10, € 12, Ł 15, ź 18 and the snowman 20. é, è and ó have
    // code page 437 forms and get no note.
    dir.write("in.txt", "\u00E4\u00F6\u00FC \u2014 \u00E9\u00E8 \u2026 \u20AC5 \u0141\u00F3d\u017A \u2603\n");
    std::ostringstream out, err;
    EXPECT_EQ(tvmag::convert_main({"--to", "cp437", "--translit", dir.path + "/in.txt", dir.path + "/o.txt"}, out, err),
              1);
    EXPECT_EQ(err.str(), dir.path + "/in.txt:1:5: note: \"\u2014\" (U+2014) is written as -\n" + dir.path +
                             "/in.txt:1:10: note: \"\u2026\" (U+2026) is written as ...\n" + dir.path +
                             "/in.txt:1:12: note: \"\u20AC\" (U+20AC) is written as EUR\n" + dir.path +
                             "/in.txt:1:15: note: \"\u0141\" (U+0141) is written as L\n" + dir.path +
                             "/in.txt:1:18: note: \"\u017A\" (U+017A) is written as z\n" + dir.path +
                             "/in.txt:1:20: error: \"\u2603\" (U+2603) has no code page 437 form; choose the text "
                             "written for it with --replace '\u2603=TEXT'\n" + dir.path +
                             "/in.txt: 1 error, " + dir.path + "/o.txt not written\n");
    dir.write("in.txt", "\u00E4\u00F6\u00FC \u2014 \u00E9\u00E8 \u2026 \u20AC5 \u0141\u00F3d\u017A\n");
    ASSERT_EQ(tvmag::convert_main({"--to", "cp437", "--translit", dir.path + "/in.txt", dir.path + "/o.txt"}, out, err),
              0);
    EXPECT_EQ(slurp(dir.path + "/o.txt"), "\x84\x94\x81 - \x82\x8A ... EUR5 L\xA2" "dz\n");
    ASSERT_EQ(tvmag::convert_main({"--to", "utf-8", dir.path + "/o.txt", dir.path + "/back.txt"}, out, err), 0);
    EXPECT_EQ(slurp(dir.path + "/back.txt"), "\u00E4\u00F6\u00FC - \u00E9\u00E8 ... EUR5 L\u00F3dz\n");
    // --translit works only with --to cp437, so here it is a usage error.
    EXPECT_EQ(tvmag::convert_main({"--to", "utf-8", "--translit", dir.path + "/o.txt", dir.path + "/x"}, out, err), 2);
}

// Tabs become blanks up to the screen's tab stops; codes take no column.
TEST(TvmagConvert, ExpandTabsAsTheScreenCounts) {
    tt::TempDir dir;
    tt::write_pictures(dir);
    dir.write("in.txt", "Card\tChip\tRAM\n^3ab\tc\n^01^3\tx^00\n");
    std::ostringstream out, err;
    ASSERT_EQ(tvmag::convert_main({"--expand-tabs", dir.path + "/in.txt", dir.path + "/A.TXT"}, out, err), 0);
    // With stops every 8 columns: "Card" ends at 4 and gets 4 blanks; "ab" at 0-1 gets 6 to reach
    // column 8; raw "^3" at 0-1 also gets 6.
    EXPECT_EQ(slurp(dir.path + "/A.TXT"), "Card    Chip    RAM\n^3ab      c\n^01^3      x^00\n");
    EXPECT_EQ(err.str(), dir.path + "/in.txt: 4 tabs turned into blanks\n");
    ASSERT_EQ(tvmag::convert_main({"--expand-tabs=4", dir.path + "/in.txt", dir.path + "/B.TXT"}, out, err), 0);
    EXPECT_EQ(slurp(dir.path + "/B.TXT"), "Card    Chip    RAM\n^3ab  c\n^01^3  x^00\n");
    EXPECT_EQ(tvmag::convert_main({"--expand-tabs=0", dir.path + "/in.txt", dir.path + "/C.TXT"}, out, err), 2);
    EXPECT_TRUE(tvmag::check_article("A.TXT", bytes_of(slurp(dir.path + "/A.TXT"))).findings.empty());
    tt::Run run = tt::run_viewer(dir, {"A.TXT"}, kShowAndPrint);
    // The viewer draws the expanded lines at the same columns: 'c' after the code in colour 253,
    // and 'x' in raw mode in the start colour 255.
    EXPECT_TRUE(shows(run, 8, 0, 'C', 255));
    EXPECT_TRUE(shows(run, 16, 0, 'R', 255));
    EXPECT_TRUE(shows(run, 8, 1, 'c', 253));
    EXPECT_TRUE(shows(run, 8, 2, 'x', 255));
}

TEST(TvmagPages, RefusesErrorsAndRemovesStalePages) {
    tt::TempDir dir;
    tt::write_pictures(dir);
    dir.write("A.TXT", "one page\n");
    dir.write("U.TXT", "Gr\u00FC\u00DFe\n");
    const std::string outdir = dir.path + "/out";
    fs::create_directories(outdir);
    // page-01, page-02 and page-13 have the pages' own name form. page-2.png and notes.txt do not.
    for (const char* f : {"page-01.png", "page-02.png", "page-13.png", "page-2.png", "notes.txt"}) dir.write(std::string("out/") + f, "old");
    std::ostringstream out, err;
    ASSERT_EQ(tvmag::pages_main({"--drive", dir.path, dir.path + "/A.TXT", "-o", outdir}, out, err), 0) << err.str();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(outdir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    // A one-page article replaces page-01.png and removes the other stale page-NN.png files. Files
    // that do not match that form stay.
    EXPECT_EQ(left, (std::vector<std::string>{"index.html", "notes.txt", "page-01.png", "page-2.png"}));
    EXPECT_NE(slurp(outdir + "/page-01.png"), "old");

    // A UTF-8 article: refused (exit 1) unless forced, in pages and text.
    err.str("");
    // An error means no output folder. --force writes it anyway.
    EXPECT_EQ(tvmag::pages_main({"--drive", dir.path, dir.path + "/U.TXT", "-o", dir.path + "/u"}, out, err), 1);
    EXPECT_FALSE(fs::exists(dir.path + "/u"));
    EXPECT_NE(err.str().find("U.TXT:1:3: error: the article is UTF-8"), std::string::npos) << err.str();
    EXPECT_EQ(tvmag::pages_main({"--force", "--drive", dir.path, dir.path + "/U.TXT", "-o", dir.path + "/u"}, out, err),
              0);
    std::ostringstream text, err2;
    EXPECT_EQ(tvmag::text_main({dir.path + "/U.TXT"}, text, err2), 1);
    EXPECT_EQ(text.str(), "");
    EXPECT_NE(err2.str().find("1 error (see `tvmag check`): nothing written; --force"), std::string::npos);
    EXPECT_EQ(tvmag::text_main({"--force", dir.path + "/U.TXT"}, text, err2), 0);
    // Forced, the UTF-8 bytes come out as their code page 437 glyphs: ü's C3h BCh as ├╝ and ß's
    // C3h 9Fh as ├ƒ.
    EXPECT_EQ(text.str(), "Gr\u251C\u255D\u251C\u0192e\n");

    // A missing picture is named, with its folder, and --force cannot help.
    fs::remove(dir.path + "/plomvex3.vxg");
    err.str("");
    EXPECT_EQ(tvmag::pages_main({"--force", "--drive", dir.path, dir.path + "/A.TXT", "-o", outdir}, out, err), 1);
    EXPECT_EQ(err.str(), dir.path + "/plomvex3.vxg: error: the pointer picture is not there (looked for in " +
                             dir.path + ", the viewer's current directory; --drive DIR names another): the viewer "
                             "stops with \"PCX-Datei kann nicht geladen werden!\"\ntvmag: " + dir.path +
                             "/A.TXT: the viewer cannot start without its pictures: nothing written\n");
}

TEST(TvmagColours, TheChartOfTheIssuesPalette) {
    tt::TempDir dir;
    tt::write_pictures(dir);
    std::string out;
    ASSERT_EQ(tt::run_process(TVMAG_BIN " colours --drive " + dir.path, out), 0);
    // The fixture palette: entry i is (i/4, (i*3)/4 % 64, 63 - i/4), widened.
    EXPECT_NE(out.find("\n^3       253  (255, 247, 0)     7.59:1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n^6       0    (0, 0, 255)       1.00:1\n"), std::string::npos);
    // Entry 67 is (16, 50, 47), widened to (65, 203, 190). It is the colour the degree sign's code
    // selects.
    EXPECT_NE(out.find("\n\u00B0C   ^y  67   (65, 203, 190)    4.30:1\n"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos);  // no swatches into a pipe
    ASSERT_EQ(tt::run_process(TVMAG_BIN " colours --drive " + dir.path + " --png " + dir.path + "/c.png", out), 0);
    // Bytes 1 to 3 of a PNG file's signature spell "PNG".
    EXPECT_EQ(slurp(dir.path + "/c.png").substr(1, 3), "PNG");
    tvmag::Backdrop bd = tvmag::check_pictures(dir.path).backdrop;
    sim::Picture chart = tvmag::colour_chart(bd);
    ASSERT_EQ(chart.width, W);
    ASSERT_EQ(chart.height, 1024);
    EXPECT_EQ(chart.dac, bd.dac);
    for (int e : {1, 67, 200, 255}) {
        SCOPED_TRACE(e);
        // The chart has 64 entries per column, each column 160 pixels wide and each entry 16
        // pixels high. For e = 200: x = 480, y = 128.
        int x = (e / 64) * 160, y = (e % 64) * 16;
        EXPECT_EQ(chart.pixels[(y + 8) * W + x + 8], e);                      // the swatch
        std::vector<uint8_t> ground(chart.pixels.size(), 0);
        // The sample text starts 13 character columns into its chart column, drawn in the entry's
        // own colour on ground 0.
        EXPECT_TRUE(tt::cell_shows(chart, x / 8 + 13, e % 64, 'T', static_cast<uint8_t>(e), ground));  // "Text"
    }
    fs::remove(dir.path + "/plomvex4.vxg");
    // Without the background the chart cannot be drawn: status 1, and the missing file is named.
    EXPECT_EQ(tt::run_process(TVMAG_BIN " colours --drive " + dir.path + " 2>&1", out), 1);
    EXPECT_NE(out.find(dir.path + "/plomvex4.vxg: error: the background picture is not there"), std::string::npos);
}

// One usage text per command, on stdout with status 0 when asked for.
TEST(TvmagProgram, HelpAndVersion) {
    std::string out, again;
    EXPECT_EQ(tt::run_process(TVMAG_BIN " --version", out), 0);
    EXPECT_EQ(out.rfind("tvmag ", 0), 0u);
    EXPECT_EQ(tt::run_process(TVMAG_BIN " --help", out), 0);
    for (const char* cmd : {"check", "pages", "text", "convert", "colours", "help"}) {
        SCOPED_TRACE(cmd);
        const tvmag::Command* c = tvmag::find_command(cmd);
        ASSERT_NE(c, nullptr);
        // The general help must contain each command's usage line, from its eighth character to
        // the line's end.
        EXPECT_NE(out.find(std::string(c->usage).substr(7, std::string(c->usage).find('\n') - 7)), std::string::npos);
        EXPECT_EQ(tt::run_process(std::string(TVMAG_BIN " help ") + cmd, again), 0);
        EXPECT_EQ(again, c->usage);
        EXPECT_EQ(tt::run_process(std::string(TVMAG_BIN " ") + cmd + " --help", again), 0);
        EXPECT_EQ(again, c->usage);
    }
    EXPECT_EQ(tt::run_process(TVMAG_BIN " help bogus 2>/dev/null", out), 2);
    // A command with nothing to work on prints its usage on stderr and exits 2.
    EXPECT_EQ(tt::run_process(TVMAG_BIN " check 2>&1", out), 2);
    EXPECT_EQ(out, tvmag::find_command("check")->usage);
}

}  // namespace

namespace {

// Every byte goes to UTF-8 and comes back the same; a control byte becomes
// the glyph the screen draws for it, in `convert` as in `text`, but for the
// ones that shape the file: NUL, tab, line feed, form feed, CR and 1Ah.
TEST(TvmagConvert, CodePage437RoundTripsThroughUtf8) {
    tt::TempDir dir;
    std::string all;
    // All 256 byte values, NUL and 1Ah included.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    dir.write("all.txt", all);
    std::ostringstream out, err;
    ASSERT_EQ(tvmag::convert_main({"--to", "utf-8", dir.path + "/all.txt", dir.path + "/all.utf8"}, out, err), 0)
        << err.str();
    const std::string utf8 = slurp(dir.path + "/all.utf8");
    ASSERT_EQ(tvmag::convert_main({"--to", "cp437", dir.path + "/all.utf8", dir.path + "/back.txt"}, out, err), 0)
        << err.str();
    EXPECT_EQ(slurp(dir.path + "/back.txt"), all);
    std::string want;
    for (int b = 0; b < 256; ++b) {
        // These six bytes shape the file, so they stay as themselves. Every other byte is written
        // as its screen glyph from kCp437.
        bool kept = b == 0 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x1A;
        host::append_utf8(want, kept ? static_cast<char32_t>(b) : host::kCp437[b]);
    }
    EXPECT_EQ(utf8, want);

    // `text` and `convert` agree: A, the screen's smiley, B.
    tt::write_pictures(dir);
    // 01h is drawn as ☺ and 7Fh as ⌂, in the `text` output as in `convert`.
    dir.write("A.TXT", "A\x01" "B\x7F\n");
    std::ostringstream text;
    ASSERT_EQ(tvmag::text_main({dir.path + "/A.TXT"}, text, err), 0);
    ASSERT_EQ(tvmag::convert_main({"--to", "utf-8", dir.path + "/A.TXT", dir.path + "/a.utf8"}, out, err), 0);
    EXPECT_EQ(text.str(), "A\u263AB\u2302\n");
    EXPECT_EQ(slurp(dir.path + "/a.utf8"), text.str());
    // ... and the viewer draws those bytes as those glyphs.
    tt::Run run = tt::run_viewer(dir, {"A.TXT"}, kShowAndPrint);
    EXPECT_TRUE(shows(run, 1, 0, 0x01, 255));
    EXPECT_TRUE(shows(run, 3, 0, 0x7F, 255));

    // Typed in UTF-8, the glyphs of the kept controls would act as them:
    // a tab, a line break, a new sheet, nothing, the text's end.
    dir.write("g.txt", "\u25CB\u25D9\u2640\u266A\u2192\u263A\x01\n");
    std::ostringstream err2;
    EXPECT_EQ(tvmag::convert_main({"--to", "cp437", dir.path + "/g.txt", dir.path + "/g437.txt"}, out, err2), 1);
    for (const char* c : {":1:1: error: \"\u25CB\"", ":1:2: error: \"\u25D9\"", ":1:3: error: \"\u2640\"",
                          ":1:4: error: \"\u266A\"", ":1:5: error: \"\u2192\" (U+2192) has no code page 437 form; "
                                                     "--translit writes -> for it"})
        EXPECT_NE(err2.str().find(dir.path + "/g.txt" + c), std::string::npos) << c << "\n" << err2.str();
    // The check fails if any finding reports column 6.
    EXPECT_EQ(err2.str().find(":1:6:"), std::string::npos) << err2.str();
}

// Each wrong use names what is wrong (then the usage), with status 2.
TEST(TvmagProgram, BadOptionsSayWhichAndWhy) {
    const struct {
        tvmag::Args args;
        const char* first;
    } cases[] = {
        {{"site", "issue", "--drve", "x", "-o", "s"}, "tvmag site: unknown option --drve"},
        {{"site", "issue"}, "tvmag site: -o SITE_DIR is missing: the folder to write the site into"},
        {{"site", "issue", "-o"}, "tvmag site: -o needs its SITE_DIR"},
        {{"site", "-o", "s"}, "tvmag site: ISSUE_DIR is missing: the issue's folder"},
        {{"site", "issue", "-o", "s", "-j", "0"}, "tvmag site: -j 0: N is a number of articles at a time from 1 to 256"},
        {{"check", "--drive"}, "tvmag check: --drive needs its DIR"},
        {{"check", "--drive", "."}, "tvmag check: no ARTICLE to check"},
        {{"check", "--force", "A.TXT"}, "tvmag check: unknown option --force"},
        {{"pages", "A.TXT"}, "tvmag pages: -o OUTDIR is missing: the folder to write the pages into"},
        {{"pages", "A.TXT", "-o", "o", "--lang", "d e"}, "tvmag pages: --lang d e is not a language tag (like de or de-AT)"},
        {{"text", "--box=yes", "A.TXT"}, "tvmag text: --box takes no value"},
        {{"text", "A.TXT", "B.TXT"}, "tvmag text: one ARTICLE at a time"},
        {{"convert", "in", "out"}, "tvmag convert: --to cp437 or --to utf-8 is missing (or --expand-tabs alone, which keeps code page 437)"},
        {{"convert", "--to", "latin1", "in", "out"}, "tvmag convert: --to latin1: it writes cp437 or utf-8"},
        {{"convert", "--to=cp437", "in"}, "tvmag convert: OUT is missing: the file to write"},
        {{"convert", "--expand-tabs=0", "in", "out"}, "tvmag convert: --expand-tabs=0: N is a number of columns from 1 to 99"},
        {{"convert", "--to", "utf-8", "--translit", "in", "out"},
         "tvmag convert: --translit goes with --to cp437: its stand-ins are for characters code page 437 lacks"},
        {{"colours", "--png"}, "tvmag colours: --png needs its FILE"},
        {{"colours", "demo"}, "tvmag colours: it takes no demo: the issue is --drive DIR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const tvmag::Command* cmd = tvmag::find_command(c.args[0]);
        std::ostringstream out, err;
        // The command gets the arguments after its name, as the program's main would pass them.
        EXPECT_EQ(cmd->run(tvmag::Args(c.args.begin() + 1, c.args.end()), out, err), 2);
        // stderr gets the first message line, then the command's full usage. stdout stays empty.
        EXPECT_EQ(err.str(), std::string(c.first) + "\n" + cmd->usage);
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace

namespace {

// The findings of one line of `code` (a finding's short name) or any caret one.
std::vector<tvmag::Finding> caret_findings(const std::string& line, const tvmag::Backdrop* bd) {
    std::vector<tvmag::Finding> out;
    for (const auto& f : tvmag::check_article("A.TXT", bytes_of(line + "\n"), bd).findings)
        if (f.code.rfind("caret-", 0) == 0 || f.code == "toggle-digit" || f.code == "over-80") out.push_back(f);
    return out;
}

// The text between the n-th pair of double quotes of a message, counted
// from the end when n < 0.
std::string quoted(const std::string& m, int n) {
    std::vector<std::string> q;
    // `a` is an opening quote. After the pair is read, the search resumes past its closing quote.
    // For `"a" x "b"`, q is {a, b} and n = -1 gives b.
    for (size_t a = m.find('"'); a != std::string::npos; a = m.find('"', m.find('"', a + 1) + 1)) {
        size_t b = m.find('"', a + 1);
        if (b == std::string::npos) break;
        q.push_back(m.substr(a + 1, b - a - 1));
    }
    // A negative n counts from the end: -1 is the last pair.
    return n < 0 ? q.at(q.size() + static_cast<size_t>(n)) : q.at(static_cast<size_t>(n));
}

// A caret meant as text: each finding's place, what it says the screen shows
// (checked on the emulated PC: the text, and the colour from the code on),
// and its raw-mode text, which checks clean and shows the line as written.
// Markup as authors write it stays quiet.
TEST(TvmagCheck, CaretsMeantAsTextAndMarkupAsWritten) {
    tt::TempDir dir;
    tt::write_pictures(dir);
    tvmag::Backdrop bd = tvmag::check_pictures(dir.path).backdrop;
    const struct {
        std::string line;
        std::vector<std::pair<const char*, int>> found;  // code, column
        // `printed` also serves as the drawn text. The checks below find the finding's screen text
        // in it and read colours from its columns.
        std::string printed;                             // the printout's line (what the screen draws)
    } cases[] = {
        {"warum x^2 + y^2 = r^2 ein Kreis", {{"caret-power", 8}, {"caret-power", 14}, {"caret-power", 20}},
         "warum x + y = r ein Kreis"},
        {"s = k * f^2 / t", {{"caret-power", 10}}, "s = k * f / t"},
        {"doubling it to 2^4 KB", {{"caret-power", 17}}, "doubling it to 2 KB"},
        {"Ich habe 2 ^ 10 Mal", {{"caret-blank", 12}}, "Ich habe 2 10 Mal"},
        {"Redaktion ^^", {{"caret-smiley", 11}}, "Redaktion "},
        {"Ein Smiley ^^ mitten drin.", {{"caret-smiley", 12}}, "Ein Smiley  mitten drin."},
        {"^_^ Viel Spass", {{"caret-smiley", 1}}, "Viel Spass"},
        // Quiet: codes at a word's start and the codes that end their runs,
        // raw mode, blanks past the 80th column.
        {"Unser Grafiker hat sich eine neue ^1SVGA-Karte^5 gekauft", {}, "Unser Grafiker hat sich eine neue SVGA-Karte gekauft"},
        {"^3Bild ab^5 oder ^3Cursor runter^5", {}, "Bild ab oder Cursor runter"},
        {"Speicher: 2^01^^006 KB", {}, "Speicher: 2^6 KB"},
        {"^01  ^0  ^1  ^^  ^ ^00", {}, "  ^0  ^1  ^^  ^ "},
        {std::string(79, 'x') + "    ", {}, std::string(79, 'x') + "    "},
        {"^ \xC4\xC4\xC4 ^2Titel^5 ^ \xC4\xC4", {}, "\xC4\xC4\xC4 Titel \xC4\xC4"},
    };
    int flagged = 0, quiet = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto found = caret_findings(c.line, &bd);
        ASSERT_EQ(found.size(), c.found.size()) << (found.empty() ? "" : tvmag::format(found.back()));
        dir.write("A.TXT", c.line + "\n");
        tt::Run run = tt::run_viewer(dir, {"A.TXT"}, kShowAndPrint);
        ASSERT_EQ(printed(run).at(0), c.printed);
        (c.found.empty() ? quiet : flagged) += 1;
        std::string fixed = c.line;
        for (size_t k = 0; k < found.size(); ++k) {
            const tvmag::Finding& f = found[k];
            EXPECT_EQ(f.code, c.found[k].first);
            EXPECT_EQ(f.col, c.found[k].second) << f.message;
            EXPECT_EQ(f.kind, tvmag::Finding::Warning);
            // What the screen shows, and the colour it draws in from the code on.
            const std::string written = quoted(f.message, 0), raw = quoted(f.message, -1);
            if (f.code != "caret-smiley") {
                // Except for a smiley, the third quoted text is what the screen shows. Its
                // position in the printed line, plus the caret's offset in the written code, leads
                // to the first drawn character after the code.
                const std::string screen = quoted(f.message, 2);
                const size_t start = c.printed.find(screen);
                ASSERT_NE(start, std::string::npos) << f.message;
                const size_t after = c.printed.find_first_not_of(' ', start + written.find('^'));
                // The number after the message's last "colour " is the colour the code selects.
                // The character after the code must be drawn in it.
                const int colour = std::stoi(f.message.substr(f.message.rfind("colour ") + 7));
                EXPECT_TRUE(shows(run, static_cast<int>(after), 0, static_cast<uint8_t>(c.printed[after]),
                                  static_cast<uint8_t>(colour)))
                    << f.message << " at " << after;
            }
            // The raw-mode text in the line's place.
            const size_t at = fixed.find(written);
            ASSERT_NE(at, std::string::npos) << written;
            // Each written code is replaced by its raw-mode text in turn, which builds the line
            // the finding recommends.
            fixed.replace(at, written.size(), raw);
        }
        if (found.empty()) continue;
        EXPECT_TRUE(caret_findings(fixed, &bd).empty()) << fixed;
        dir.write("A.TXT", fixed + "\n");
        tt::Run again = tt::run_viewer(dir, {"A.TXT"}, kShowAndPrint);
        // With the raw-mode text, every byte of the original line is drawn as written, in the
        // start colour 255.
        EXPECT_EQ(printed(again).at(0), c.line);
        for (size_t i = 0; i < c.line.size(); ++i)
            EXPECT_TRUE(shows(again, static_cast<int>(i), 0, static_cast<uint8_t>(c.line[i]), 255)) << i;
    }
    // Seven cases are flagged and six stay quiet, so both counts must match the table.
    EXPECT_EQ(flagged, 7);
    EXPECT_EQ(quiet, 6);
}

// Every example of `tvmag help markup` checks clean and draws what the help
// says, character by character and colour by colour.
TEST(TvmagHelp, TheMarkupExamplesAreTrue) {
    std::string help;
    ASSERT_EQ(tt::run_process(TVMAG_BIN " help markup", help), 0);
    // The program's help for markup is the same text as markup_help().
    EXPECT_EQ(help, tvmag::markup_help());
    tt::TempDir dir;
    tt::write_pictures(dir);
    tvmag::Backdrop bd = tvmag::check_pictures(dir.path).backdrop;
    for (const auto& e : tvmag::kMarkupExamples) {
        SCOPED_TRACE(e.written);
        EXPECT_NE(help.find(std::string(e.written) + "\n    shows \"" + e.shows + "\""), std::string::npos);
        // Each example is written in UTF-8 and must convert to code page 437 without findings, and
        // then check clean.
        tvmag::FromUtf8 article = tvmag::from_utf8("A.TXT", bytes_of(std::string(e.written) + "\n"), false);
        ASSERT_TRUE(article.findings.empty());
        EXPECT_TRUE(tvmag::check_article("A.TXT", article.bytes, &bd).findings.empty());
        tvmag::FromUtf8 shows_437 = tvmag::from_utf8("S", bytes_of(e.shows), false);
        dir.write("A.TXT", article.bytes);
        tt::Run run = tt::run_viewer(dir, {"A.TXT"}, kShowAndPrint);
        const std::string want(shows_437.bytes.begin(), shows_437.bytes.end());
        EXPECT_EQ(printed(run).at(0), want);
        // `colours` has one entry per drawn character. Each entry plus 202 is the colour index
        // expected for that character.
        ASSERT_EQ(want.size(), std::string(e.colours).size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(shows(run, static_cast<int>(i), 0, static_cast<uint8_t>(want[i]),
                              static_cast<uint8_t>(e.colours[i] + 202)))
                << i;
    }
}

}  // namespace

namespace {

// Every command `check` suggests, pasted into a POSIX shell in the
// article's folder, runs and succeeds; what it writes checks without errors.
TEST(TvmagCheck, SuggestedCommandsRun) {
    tt::TempDir dir;
    tt::write_pictures(dir);
    // The umlauts and the apostrophe make the suggested commands quote the name for a POSIX shell.
    const std::string name = "Gr\u00FC\u00DFe an alle's.txt";
    dir.write(name, "\u201EGr\u00FC\u00DFe\u201C \U0001F642 und \u2605\n\tTabelle\t1\n");
    std::string out;
    // The UTF-8 article is an error, so check exits 1.
    EXPECT_EQ(tt::run_process("cd " + dir.path + " && " TVMAG_BIN " check \"" + name + "\"", out), 1);
    std::vector<std::string> commands;
    // Each suggestion stands between backticks. `a` is an opening backtick, and the search resumes
    // past its closing one.
    for (size_t a = out.find('`'); a != std::string::npos; a = out.find('`', out.find('`', a + 1) + 1))
        commands.push_back(out.substr(a + 1, out.find('`', a + 1) - a - 1));
    ASSERT_EQ(commands.size(), 2u) << out;  // the conversion, and the tabs' advice
    EXPECT_NE(out.find("--replace '\U0001F642=TEXT'"), std::string::npos) << out;
    for (const std::string& c : commands) {
        SCOPED_TRACE(c);
        ASSERT_EQ(c.rfind("tvmag ", 0), 0u);
        std::string said;
        // substr(5) keeps the blank after "tvmag", so the program's path replaces only the word.
        // OUT is removed first so each command writes it afresh.
        EXPECT_EQ(tt::run_process("cd " + dir.path + " && rm -f OUT && " TVMAG_BIN + c.substr(5) + " 2>&1", said), 0)
            << said;
        EXPECT_EQ(tt::run_process("cd " + dir.path + " && " TVMAG_BIN " check OUT", said), 0) << said;
    }
    // The chosen text in place of the "?".
    std::ostringstream o, e;
    EXPECT_EQ(tvmag::convert_main({"--to", "cp437", "--translit", "--replace", "\U0001F642=:-)", "--replace",
                                   "\u2605=*", dir.path + "/" + name, dir.path + "/B.TXT"},
                                  o, e),
              0)
        << e.str();
    EXPECT_EQ(slurp(dir.path + "/B.TXT"), "\"Gr\x81\xE1" "e\" :-) und *\n\tTabelle\t1\n");
}

}  // namespace
