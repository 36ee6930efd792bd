// The viewer from the command line to the first page and back to text mode.
#include <gtest/gtest.h>

#include "tests/support/support.h"
#include "viewer/limits.h"
#include "viewer/viewer.h"

namespace {

// Waits for the first page, moves the mouse to (300, 440), takes the one screenshot and taps Esc,
// then allows 3000 ms for the return to text mode.
const char* kQuit = "wait 2500\nmouse 300 440\nwait 500\nshot first.png\npress esc\nwait 50\nrelease esc\nwait 3000\n";

std::vector<uint8_t> background_pixels() { return tt::background_image().pixels; }

// The INT 10h calls that set modes, in order: AX values, and BX for 4F02h.
std::vector<std::string> mode_sets(const std::vector<sim::RecordEntry>& rec) {
    std::vector<std::string> out;
    for (const auto& e : rec) {
        if (e.kind != sim::RecordEntry::Int || e.where != 0x10) continue;
        // AH = 0 is the plain mode set, written with AL, so AX = 0003h gives "mode 3". A 4F02h
        // call is written with BX, so mode 101h gives "vbe 257".
        if ((e.regs.ax >> 8) == 0) out.push_back("mode " + std::to_string(e.regs.ax & 0xFF));
        if (e.regs.ax == 0x4F02) out.push_back("vbe " + std::to_string(e.regs.bx));
    }
    return out;
}

// Without a file name, the viewer prints its usage line, exits with 0 and sets no mode at all.
TEST(ViewerFrame, UsageMessageTouchesNoMode) {
    tt::TempDir d;
    auto run = tt::run_viewer(d, {}, "wait 10", [&](sim::Machine& m) { m.record.enabled = true; });
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(run.result.console, "No gorbel for you, sucker! start plomvex!\n");
    EXPECT_TRUE(mode_sets(run.record).empty());
}

TEST(ViewerFrame, MissingTextIsReportedBeforeThePicturesAreLookedAt) {
    tt::TempDir d;  // no pictures either
    auto run = tt::run_viewer(d, {"NOFILE.TXT"}, "", [&](sim::Machine& m) { m.record.enabled = true; });
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.console, "Kritischer Fehler: Textdatei nicht gefunden.\n");
    // The text file is opened first, so its absence is the only error printed, after just the
    // switch to mode 3, even though the directory holds no pictures either.
    EXPECT_EQ(mode_sets(run.record), std::vector<std::string>{"mode 3"});
}

TEST(ViewerFrame, FirstPageShowsTheMarkupColoursAndEscRestoresTheModes) {
    tt::TempDir d;
    tt::write_pictures(d);
    std::string text;
    // Thirty lines of the form "^dLi", with d = i mod 10, follow the markup lines and run past the
    // 25 text rows.
    for (int i = 0; i < 30; ++i) text += "^" + std::string(1, static_cast<char>('0' + i % 10)) + "L" + std::to_string(i) + "\n";
    text[0] = '^';
    // A caret and digit d give colour (250 + d) mod 256 in the cells below: ^3 is 253, ^0 is 250,
    // ^7 is 1 and ^9 is 3. The line ^^3 shows only the 3, in colour 40.
    text = "^3Hallo\r\nAb^7cd\n\xF8" "Ax\n^0x\n^00x\n^01^3x^00y\n^^3\n" + text.substr(0, text.size());
    d.write("A.TXT", text);
    auto run = tt::run_viewer(d, {"A.TXT", "ignored"}, kQuit, [&](sim::Machine& m) { m.record.enabled = true; });
    // The session's error is printed if it did not exit on its own.
    ASSERT_EQ(run.result.end, host::SessionResult::Exited) << run.result.error;
    EXPECT_EQ(run.result.status, 0);
    ASSERT_EQ(run.shots.size(), 1u);
    const auto& pic = run.shots[0];
    auto under = background_pixels();
    struct Cell { int col, row; char ch; uint8_t colour; } cells[] = {
        {0, 0, 'H', 253}, {4, 0, 'o', 253},
        {0, 1, 'A', 255}, {1, 1, 'b', 255}, {2, 1, 'c', 1}, {3, 1, 'd', 1},
        {0, 2, 'x', 65},
        {0, 3, 'x', 250},
        {0, 4, 'x', 255},
        {0, 5, '^', 255}, {1, 5, '3', 255}, {2, 5, 'x', 255}, {3, 5, 'y', 255},
        {0, 6, '3', 40},
        {0, 7, 'L', 250}, {0, 8, 'L', 251}, {0, 13, 'L', 0}, {0, 16, 'L', 3},
        {1, 24, '1', 1},
    };
    for (const auto& c : cells)
        EXPECT_TRUE(tt::cell_shows(pic, c.col, c.row, static_cast<uint8_t>(c.ch), c.colour, under))
            << "row " << c.row << " col " << c.col;
    // Nothing is drawn past a line's end, and row 25 onwards is the picture.
    EXPECT_TRUE(tt::cell_shows(pic, 5, 0, ' ', 255, under));
    EXPECT_TRUE(tt::cell_shows(pic, 1, 6, ' ', 255, under));
    // The old mode comes back, then text mode 3.
    auto sets = mode_sets(run.record);
    // The last three sets are mode 101h written as 257, the old mode 3 put back through 4F02h, and
    // then plain text mode 3.
    ASSERT_GE(sets.size(), 3u);
    EXPECT_EQ(sets[sets.size() - 3], "vbe 257");
    EXPECT_EQ(sets[sets.size() - 2], "vbe 3");
    EXPECT_EQ(sets[sets.size() - 1], "mode 3");
}

// lastline is the index of the last stored line, or -1 when no line ends in a line feed. Each slot
// is compared as a NUL-ended string, so in "NUL inside" only the "a" before the NUL is checked.
TEST(ViewerFrameText, LinesAsStoredInTheTable) {
    struct Case {
        const char* what;
        std::string bytes;
        int16_t lastline;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "A\r\nB\r\n", 1, {"A", "B"}},
        {"no final LF", "A\nB", 0, {"A"}},
        {"1Ah ends", std::string("A\n\x1A" "B\n"), 0, {"A"}},
        {"empty", "", -1, {}},
        {"no LF at all", "just text", -1, {}},
        {"FFh is a character", "a\xFF" "b\n", 0, {"a\xFF" "b"}},
        {"NUL inside", std::string("a\0b\n", 4), 0, {"a"}},
        {"lone CR dropped", "a\rb\n", 0, {"ab"}},
        // A tail without a line feed is no line, however many slots it spans.
        {"200-byte tail alone", std::string(200, 'X'), -1, {}},
        {"95-byte tail", "A\n" + std::string(95, 'Z'), 0, {"A"}},
        {"90-byte tail", "A\n" + std::string(90, 'Z'), 0, {"A"}},
    };
    for (const auto& c : cases) {
        tt::Bound b;
        tt::TempDir d;
        PcFile* f = pc_fopen(d.write("t.txt", c.bytes).c_str(), "r");
        ASSERT_NE(f, nullptr);
        readtext(f);
        pc_fclose(f);
        EXPECT_EQ(lastline, c.lastline) << c.what;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(std::string(reinterpret_cast<char*>(textlines[i])), c.lines[i]) << c.what;
    }
}

TEST(ViewerFrameText, TheTableNeverOverflows) {
    // The same globals and directory serve every case. Each readtext call sets lastline anew,
    // which the falling values 599, then 3, require.
    tt::Bound b;
    tt::TempDir d;
    std::string full;
    for (int i = 0; i < 600; ++i) full += std::string(90, static_cast<char>('a' + i % 26)) + "\n";
    std::string longline = std::string(200, 'x') + "\nend\n";
    std::string toomany;
    for (int i = 0; i < 700; ++i) toomany += std::to_string(i) + "\n";
    std::string almost;
    for (int i = 0; i < 599; ++i) almost += std::to_string(i) + "\n";
    // With almost's 599 lines in slots 0 to 598, one slot is left. A 91-byte line would need two
    // slots and is dropped, leaving 598, while a 90-byte line fills slot 599.
    struct Case { std::string bytes; int16_t lastline; int probe; std::string probe_text; } cases[] = {
        {full, 599, 599, std::string(90, 'a' + 599 % 26)},
        {longline, 3, 2, std::string(20, 'x')},  // 90 + 90 + 20 bytes, then "end"
        {toomany, 599, 599, "599"},
        // One slot left: a line of 91 bytes does not fit whole, ended or not.
        {almost + std::string(91, 'y') + "\n", 598, 598, "598"},
        {almost + std::string(200, 'y'), 598, 598, "598"},
        {almost + std::string(90, 'y') + "\n", 599, 599, std::string(90, 'y')},
    };
    for (const auto& c : cases) {
        PcFile* f = pc_fopen(d.write("t.txt", c.bytes).c_str(), "r");
        readtext(f);
        pc_fclose(f);
        EXPECT_EQ(lastline, c.lastline);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(textlines[c.probe])), c.probe_text);
    }
}

// The whole viewer on texts whose last bytes have no line feed: the first
// page shows only the lines, and the printout holds only them.
TEST(ViewerFrameText, ATailWithoutLineFeedIsNeitherShownNorPrinted) {
    // The printout is the box of kBoxBytes, then the text lines, then a form feed: 483 bytes with
    // no line, and 486 once "A\n\r" is added.
    struct Case {
        const char* what;
        std::string bytes;
        std::string printed;  // after the box and its blank line
        size_t printout_bytes;
    } cases[] = {
        {"200 bytes, no line feed", std::string(200, 'X'), "", 483},
        {"a line, then 95 bytes", "A\n" + std::string(95, 'Z'), "A\n\r", 486},
        {"a line, then 90 bytes", "A\n" + std::string(90, 'Z'), "A\n\r", 486},
    };
    // P prints the text while the page is shown, and Esc then ends the viewer.
    const std::string script =
        "wait 1500\nmouse 300 440\nwait 20\nshot page.png\npress p\nwait 100\nrelease p\nwait 500\n"
        "press esc\nwait 50\nrelease esc\nwait 2000\n";
    for (const auto& c : cases) {
        tt::TempDir d;
        tt::write_pictures(d);
        d.write("T.TXT", c.bytes);
        auto run = tt::run_viewer(d, {"T.TXT"}, script);
        ASSERT_EQ(run.result.status, 0) << c.what;
        ASSERT_EQ(run.shots.size(), 1u) << c.what;
        std::string out(run.result.printer.begin(), run.result.printer.end());
        EXPECT_EQ(out.size(), c.printout_bytes) << c.what;
        // Requiring at least 483 bytes keeps the substr below inside the printout.
        ASSERT_GE(out.size(), 483u) << c.what;
        EXPECT_EQ(out.substr(kBoxBytes), c.printed + "\x0C") << c.what;
        // The text area shows the background, but for the first line's "A".
        auto under = background_pixels();
        // Only the cases with a first line show an "A" in the top-left cell.
        bool a = !c.printed.empty();
        if (a) {
            EXPECT_TRUE(tt::cell_shows(run.shots[0], 0, 0, 'A', 255, under)) << c.what;
        }
        // Every other cell of the 80 x 25 text area must show a blank over the background, so no
        // tail bytes were drawn.
        for (int row = 0; row < 25; ++row)
            for (int col = (row == 0 && a) ? 1 : 0; col < 80; ++col)
                ASSERT_TRUE(tt::cell_shows(run.shots[0], col, row, ' ', 255, under))
                    << c.what << ": row " << row << " col " << col;
    }
}

}  // namespace
