// The printout, byte for byte, as the printer port receives it.
#include <gtest/gtest.h>

#include "tests/support/support.h"
#include "viewer/issuebox.h"
#include "viewer/limits.h"

namespace {

// The expected box, written with the look-alike characters a reader sees,
// turned into code page 437 bytes here.
std::string cp437(const std::u32string& s) {
    // Maps the six box-drawing characters and ö to their single code page 437 bytes; any other
    // character keeps only its low eight bits, so only ASCII passes through unchanged.
    std::string out;
    for (char32_t c : s) {
        switch (c) {
            case U'┌': out += '\xDA'; break;
            case U'─': out += '\xC4'; break;
            case U'┐': out += '\xBF'; break;
            case U'│': out += '\xB3'; break;
            case U'└': out += '\xC0'; break;
            case U'┘': out += '\xD9'; break;
            case U'ö': out += '\x94'; break;
            default: out += static_cast<char>(c); break;
        }
    }
    return out;
}

// Builds the expected box: a top rule, four text lines and a bottom rule, each 78 characters (76
// rule characters plus two corners), each followed by LF CR, then one blank LF CR. That is 6 × 80
// + 2 = 482 bytes. An empty `second` selects the stock second line, so callers can override only
// the name line.
std::string header(const std::u32string& second = U"",
                   const std::u32string& third = U"diesem  Text auf ein Blatt Papier. Wenn du mit allen Artikeln  fertig  bist,") {
    const std::u32string rule(76, U'─');
    const std::u32string box[6] = {
        U"┌" + rule + U"┐",
        second.empty() ? U"│Dieser  Text stammt aus WUMa-PaXuLoM #6. Bitte schreibe deinen Kommentar  zu│" : U"│" + second + U"│",
        U"│" + third + U"│",
        U"│schicke uns deine Kommentare. Wir benötigen unbedingt Feedback, sonst wissen│",
        U"│wir nicht, was unsere Leser interessiert und was wir schreiben sollen!      │",
        U"└" + rule + U"┘",
    };
    std::string out;
    for (const auto& line : box) {
        // Catches a mistyped expected line before it turns into a confusing byte mismatch in the
        // printout comparison.
        EXPECT_EQ(line.size(), 78u);
        out += cp437(line) + "\n\r";
    }
    return out + "\n\r";
}

// Runs the viewer on `text` and returns the printer bytes. It waits 1500 ms for start-up and parks
// the pointer at (300, 300), away from the print button. It then plays `trigger`, quits with Esc,
// and requires exit status 0 and text mode afterwards.
std::string print(const std::string& text, const std::string& trigger) {
    tt::TempDir d;
    tt::write_pictures(d);
    d.write("T.TXT", text);
    auto run = tt::run_viewer(d, {"T.TXT"}, "wait 1500\nmouse 300 300\nwait 20\n" + trigger +
                              "wait 500\npress esc\nwait 50\nrelease esc\nwait 2000\n");
    EXPECT_EQ(run.result.status, 0);
    EXPECT_FALSE(run.mode.graphics);
    return std::string(run.result.printer.begin(), run.result.printer.end());
}

const std::string kKeyP = "press p\nwait 100\nrelease p\nwait 100\n";

TEST(Printout, HeaderOnlyForATextWithoutLines) {
    std::string h = header();
    EXPECT_EQ(h.size(), size_t{kBoxBytes});
    // An empty article prints only the box and the form feed.
    EXPECT_EQ(print("", kKeyP), h + "\x0C");
    // 483 = 482 box bytes + 1 form feed: a last line with no line feed adds nothing to the
    // printout.
    EXPECT_EQ(print("no line feed", kKeyP).size(), 483u);
}

TEST(Printout, TextWithoutMarkupAndUncut) {
    std::string ninety(90, 'n');
    std::string text = "^3Hallo\n^01^3x^00y\n^5^6\n\n" + ninety + "\nraw ^01\xF8" "A^00 end^\n\xF8" "Az^^b\n";
    // Traced: a ^ or 0xF8 byte is dropped together with the byte after it. Between ^01 and ^00 the
    // codes pass through as text, so "^3x" prints as "^3x". A trailing lone ^ is dropped. The
    // 90-character line is printed whole, not cut at 80.
    std::string want = header() + "Hallo\n\r^3xy\n\r\n\r\n\r" + ninety + "\n\rraw \xF8" "A end\n\rzb\n\r\x0C";
    EXPECT_EQ(print(text, kKeyP), want);
}

// The issue's name in the box, set in the program's data before it runs:
// the box keeps its width, its borders and its other words.
TEST(Printout, TheIssuesNameInTheBox) {
    struct Case {
        const char* name;
        std::string want;
    } cases[] = {
        {"", header()},
        {"WUMa-PaXuLoM #6", header()},
        {"BITPOST Nr. 3", header(U"Dieser  Text stammt aus BITPOST Nr. 3. Bitte schreibe  deinen  Kommentar  zu")},
        {"  Die  Bitschubser Nr.7 ",  // 20 characters: the most that fit
         header(U"Dieser Text stammt aus Die Bitschubser Nr.7. Bitte schreibe deinen Kommentar",
                U"zu diesem Text auf ein Blatt Papier. Wenn du mit allen Artikeln fertig bist,")},
    };
    for (const auto& c : cases) {
        // The name is global state that persists into the next `print` call. The last case shows
        // it is trimmed and its inner double space collapsed: 24 characters become the
        // 20-character "Die Bitschubser Nr.7". With that name the box text reflows over two lines.
        ASSERT_TRUE(setissuename(reinterpret_cast<const uint8_t*>(c.name))) << c.name;
        EXPECT_EQ(print("x\n", kKeyP), c.want + "x\n\r\x0C") << c.name;
    }
    // Refused, in order: 21 characters (one too many), a control byte, only spaces, and a far
    // longer name.
    for (const char* refused : {"Die Bitschubser Nr. 7", "x\x0C", "   ", "Ein Name, der nicht in das Feld passt"})
        EXPECT_FALSE(setissuename(reinterpret_cast<const uint8_t*>(refused))) << refused;
    EXPECT_EQ(issuefield.name[2], 'D');  // a refused name leaves the field as it was
    // Setting the empty name brings back the stock box, so the global name does not leak into
    // later tests.
    ASSERT_TRUE(setissuename(reinterpret_cast<const uint8_t*>("")));
    EXPECT_EQ(print("x\n", kKeyP), header() + "x\n\r\x0C");
}

TEST(Printout, TriggersAndTheButtonsStrictBounds) {
    const std::string one = header() + "x\n\r\x0C";
    // The print button counts only strictly inside 12 < x < 136 and 419 < y < 457. So x 13 and 135
    // print while 12 and 136 do not, and y 419 and 457 miss. The d key prints like p.
    struct Case { std::string trigger; bool prints; } cases[] = {
        {"press d\nwait 100\nrelease d\nwait 100\n", true},
        {"mouse 13 420\nwait 20\nbutton left down\nwait 100\nbutton left up\nwait 100\n", true},
        {"mouse 135 456\nwait 20\nbutton left down\nwait 100\nbutton left up\nwait 100\n", true},
        {"mouse 12 430\nwait 20\nbutton left down\nwait 100\nbutton left up\nwait 100\n", false},
        {"mouse 136 430\nwait 20\nbutton left down\nwait 100\nbutton left up\nwait 100\n", false},
        {"mouse 50 419\nwait 20\nbutton left down\nwait 100\nbutton left up\nwait 100\n", false},
        {"mouse 50 457\nwait 20\nbutton left down\nwait 100\nbutton left up\nwait 100\n", false},
        // Held key or button: one printout only.
        {"press p\nwait 3000\nrelease p\nwait 100\n", true},
        {"mouse 50 430\nwait 20\nbutton left down\nwait 2000\nbutton left up\nwait 100\n", true},
    };
    for (const auto& c : cases) EXPECT_EQ(print("x\n", c.trigger), c.prints ? one : "") << c.trigger;
}

TEST(Printout, PrinterFileOptionCapturesTheBytes) {
    tt::TempDir d;
    tt::write_pictures(d);
    d.write("T.TXT", "^2Hi\n");
    d.write("s.txt", "wait 1500\npress p\nwait 100\nrelease p\nwait 300\npress esc\nwait 50\nrelease esc\nwait 2000\n");
    std::string out;
    // --printer sends the printer port's bytes to out.prn in the session's folder instead of
    // keeping them in memory.
    int st = tt::run_process("cd " + d.path + " && " TVIEWTM_BIN " --headless --script s.txt --printer out.prn T.TXT", out);
    EXPECT_EQ(st, 0);
    std::FILE* f = std::fopen((d.path + "/out.prn").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
    std::fclose(f);
    EXPECT_EQ(bytes, header() + "Hi\n\r\x0C");

    // The issue's name from the command line: the same box, and a refusal.
    const std::string named = "cd " + d.path + " && " TVIEWTM_BIN " --headless --script s.txt --printer out.prn --issue-name ";
    EXPECT_EQ(tt::run_process(named + "'BITPOST Nr. 3' T.TXT", out), 0) << out;
    EXPECT_EQ(tt::slurp(d.path + "/out.prn"),
              header(U"Dieser  Text stammt aus BITPOST Nr. 3. Bitte schreibe  deinen  Kommentar  zu") + "Hi\n\r\x0C");
    // A name that is too long makes the program exit with status 2 before running. Its error text
    // goes to stderr, which is redirected here so `out` captures it.
    EXPECT_EQ(tt::run_process(named + "'Die Bitschubser Nr. 7' T.TXT 2>&1", out), 2);
    EXPECT_NE(out.find("tviewtm: --issue-name \"Die Bitschubser Nr. 7\" does not fit the printout's box (at most 20 characters"),
              std::string::npos) << out;
}

}  // namespace
