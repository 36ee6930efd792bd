// The demo issue's pictures and article as the viewer sees them, and its
// pages against the reference model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/contents.h"
#include "tests/soak/model.h"
#include "tests/support/support.h"
#include "tvmag/tvmag.h"
#include "vesa/modes.h"
#include "vesa/pcx.h"
#include "viewer/buttons.h"
#include "viewer/limits.h"

namespace {

const std::string kDemoDir = TVIEWTM_DEMO_DIR;

// Rec. 601 luma of a palette entry, from 6-bit components.
double luma(const uint8_t* pal6, int i) {
    return 0.299 * pal6[3 * i] + 0.587 * pal6[3 * i + 1] + 0.114 * pal6[3 * i + 2];
}

// The background on a 640 x 480 screen, palette kept in pcxpal.
std::vector<uint8_t> load_background(tt::Bound& b) {
    initVESAgrph(640, 480);
    loadpcxVESA((kDemoDir + "/" + kScreenPicture).c_str(), 2, 0, 0);
    const auto& v = b.m.vram.bytes();
    return {v.begin(), v.begin() + 640 * 480};
}

TEST(DemoBackground, OnlyTheButtonsUseTheFlashColour) {
    tt::Bound b;
    auto px = load_background(b);
    for (const ButtonArea& r : kButtons) {
        int flash = 0, area = (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x) {
                bool edge = x == r.x0 || x == r.x1 || y == r.y0 || y == r.y1;
                bool is_flash = px[y * 640 + x] == 2;
                flash += is_flash;
                if (edge) {
                    EXPECT_TRUE(is_flash) << "button edge at " << x << "," << y;
                }
            }
        EXPECT_GT(flash, area / 2) << "button at " << r.x0 << "," << r.y0 << " is mostly its label";
        EXPECT_LT(flash, area) << "button at " << r.x0 << "," << r.y0 << " has no label";
    }
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool in_button = std::any_of(std::begin(kButtons), std::end(kButtons),
                                         [&](const ButtonArea& r) { return holds(r, x, y); });
            if (!in_button) {
                ASSERT_NE(px[y * 640 + x], 2) << "at " << x << "," << y;
            }
        }
}

TEST(DemoBackground, TextAreaIsEntryZeroAndTextReadsWellOnIt) {
    tt::Bound b;
    auto px = load_background(b);
    // Rows 0..400 are what a page change clears to entry 0: the picture has
    // them in entry 0 already, so the first page looks like every other.
    for (int i = 0; i < 640 * 401; ++i) ASSERT_EQ(px[i], 0) << "at " << i % 640 << "," << i / 640;
    double page = luma(pcxpal, 0);
    EXPECT_GT(page, 0.0) << "the page is a dark colour, not black";
    EXPECT_LT(page, 0.1 * luma(pcxpal, 255));
    // Every colour a ^ code picks, but ^6 (entry 0 itself).
    for (int i : {1, 2, 3, 11, 40, 43, 234, 250, 251, 252, 253, 254, 255})
        EXPECT_GT(luma(pcxpal, i), 4 * page) << "entry " << i;
    // Entry 2 close to the orange the viewer restores after a button flash.
    EXPECT_NEAR(pcxpal[6], 63, 4);
    EXPECT_NEAR(pcxpal[7], 42, 4);
    EXPECT_NEAR(pcxpal[8], 0, 4);
}

// The demo issue's article with every kind of markup, on three pages.
const char* const kCodesArticle = "FARBCODE.TXT";

// The demo folder's files, copied where a run may use them.
void copy_demo(const tt::TempDir& d) {
    for (const char* name : {kPointerPicture, kScreenPicture, kCodesArticle}) d.write(name, tt::slurp(kDemoDir + "/" + name));
}

std::string page_key(const char* key) {
    return std::string("press ") + key + "\nwait 60\nrelease " + key + "\nwait 1500\n";
}

// The text area (rows 0..399) of the page that starts at `top`, as the
// reference model draws the demo article: the demo picture has entry 0
// there, as a cleared page has.
std::vector<uint8_t> model_page(size_t top) {
    const std::string text = tt::slurp(kDemoDir + "/" + kCodesArticle);
    const auto slots = model::read_slots(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::vector<uint8_t> screen(640 * 480, 0);
    model::draw_page(screen, slots, top);
    screen.resize(640 * 400);
    return screen;
}
std::vector<uint8_t> text_area(const sim::Picture& p) { return {p.pixels.begin(), p.pixels.begin() + 640 * 400}; }

// The pointer waits below the text area, off the buttons.
const std::string kSettled = "wait 2500\nmouse 300 440\nwait 100\n";

TEST(DemoStory, PagingForwardAndBackShowsTheModelsPages) {
    tt::TempDir d;
    copy_demo(d);
    tt::Run run = tt::run_viewer(d, {kCodesArticle}, kSettled + "shot first.png\n" + page_key("pgdn") +
                                                         "shot second.png\n" + page_key("pgup") + "shot again.png\n");
    ASSERT_EQ(run.shots.size(), 3u) << run.result.error;
    EXPECT_TRUE(text_area(run.shots[0]) == model_page(0)) << "the first page";
    EXPECT_TRUE(text_area(run.shots[1]) == model_page(25)) << "the second page";
    EXPECT_TRUE(run.shots[2].pixels == run.shots[0].pixels) << "the first page again";
    EXPECT_EQ(run.shots[2].dac, run.shots[0].dac);
}

TEST(DemoStory, ThirdPageIsTheLastOne) {
    tt::TempDir d;
    copy_demo(d);
    tt::Run run = tt::run_viewer(d, {kCodesArticle}, kSettled + page_key("pgdn") + page_key("pgdn") +
                                                         "shot third.png\n" + page_key("pgdn") + "shot still.png\n");
    ASSERT_EQ(run.shots.size(), 2u) << run.result.error;
    EXPECT_TRUE(text_area(run.shots[0]) == model_page(50)) << "the third page";
    EXPECT_TRUE(run.shots[1].pixels == run.shots[0].pixels) << "a Page Down on the last page shows another page";
}

TEST(DemoPointer, IsAnOutlinedArrowWithATransparentSurround) {
    tt::Bound b;
    load_background(b);
    uint8_t img[200];
    loadpcxsprt((kDemoDir + "/" + kPointerPicture).c_str(), img, sizeof img);
    EXPECT_NE(img[0], 0) << "the hot spot is drawn";
    EXPECT_EQ(img[9], 0);
    EXPECT_EQ(img[199], 0);
    std::set<uint8_t> used(img, img + 200);
    used.erase(0);
    ASSERT_EQ(used.count(2), 0u);
    uint8_t outline = img[0], body = img[2 * 10 + 1];
    EXPECT_GT(luma(pcxpal, body), 4 * luma(pcxpal, outline) + 20);
}

// Columns the viewer draws for a line, by its markup rules.
int drawn_columns(const std::string& line, std::set<std::string>& kinds) {
    int columns = 0;
    bool raw = false;
    auto code = [](char c) { return c == '^' || c == '\xF8'; };
    for (size_t i = 0; i < line.size();) {
        char c = line[i], n = i + 1 < line.size() ? line[i + 1] : '\0', nn = i + 2 < line.size() ? line[i + 2] : '\0';
        if (code(c) && n == '0' && (nn == '0' || nn == '1')) {
            raw = nn == '1';
            kinds.insert(raw ? "raw on" : "raw off");
            i += 3;
        } else if (code(c) && !raw && n != '\0') {
            kinds.insert(c == '^' ? std::string("^") + n : "degree");
            i += 2;
        } else {
            if (code(c)) kinds.insert("literal code");
            ++columns;
            ++i;
        }
    }
    return columns;
}

TEST(DemoArticle, EndsOnAPartlyFilledThirdPageAndUsesAllMarkup) {
    const std::string text = tt::slurp(std::string(TVIEWTM_DEMO_SOURCE) + "/" + kCodesArticle);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    std::set<std::string> kinds;
    int lines = 0;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1, ++lines) {
        std::string line = text.substr(at, end - at);
        EXPECT_LE(line.size(), 90u) << "line " << lines + 1 << " spills into the next slot";
        EXPECT_LE(drawn_columns(line, kinds), 80) << "line " << lines + 1;
    }
    // Three pages, the last one not full: no Page Down leads onto an empty page.
    EXPECT_GT(lines, 50);
    EXPECT_LT(lines, 75);
    EXPECT_NE(lines % 25, 0);
    for (const char* k : {"^0", "^1", "^2", "^3", "^4", "^5", "^6", "^7", "^8", "^9", "^A", "^a", "^^", "^ ",
                          "degree", "raw on", "raw off", "literal code"})
        EXPECT_EQ(kinds.count(k), 1u) << k;
    for (char c : {'\x84', '\x94', '\x81', '\xE1', '\xC4', '\xB3'})
        EXPECT_NE(text.find(c), std::string::npos) << "byte " << static_cast<int>(static_cast<uint8_t>(c));
}

// The demo issue: five articles in CONTENTS.TXT's order under the issue's
// name, each within the viewer's lines and ending on a page with text, each
// clean under tvmag check but for the colours shown on purpose as unreadable.
TEST(DemoIssue, FiveArticlesCleanUnderCheck) {
    const host::Contents c = host::read_contents(kDemoDir);
    EXPECT_TRUE(c.errors.empty());
    EXPECT_EQ(c.name, "WUMa-PaXuLoM #6");
    EXPECT_EQ(c.lang, "de");
    const std::vector<std::pair<std::string, std::string>> want = {
        {"VORWORT.TXT", "Vorwort"},
        {"PARTY.TXT", "Partybericht: Kabelsalat '96"},
        {"HARDWARE.TXT", "Hardware-Ecke: Was macht ein VESA-Treiber?"},
        {"FARBCODE.TXT", "F\x81r Schreiberlinge: die Farbcodes"},
        {"GRUESSE.TXT", "Gr\x81\xE1" "e, Kleinanzeigen und Leserbriefe"}};
    ASSERT_EQ(c.articles.size(), want.size());
    tvmag::Args args = {"--drive", kDemoDir};
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(c.articles[i].file, want[i].first);
        EXPECT_EQ(c.articles[i].title, want[i].second);
        args.push_back(kDemoDir + "/" + want[i].first);
    }
    std::ostringstream out, err;
    EXPECT_EQ(tvmag::check_main(args, out, err), 0) << out.str() << err.str();
    std::istringstream findings(out.str());
    int warnings = 0;
    for (std::string line; std::getline(findings, line);) {
        if (line.find(": warning: ") != std::string::npos) {
            ++warnings;
            EXPECT_NE(line.find("/FARBCODE.TXT:"), std::string::npos) << line;
            EXPECT_NE(line.find("contrast"), std::string::npos) << line;
        } else if (line.find(": note: ") != std::string::npos || line.find(": error: ") != std::string::npos) {
            ADD_FAILURE() << line;
        } else {
            // "FILE: N lines, P pages, ...": no slots of long lines, no page left empty at the end.
            int lines = 0;
            ASSERT_EQ(std::sscanf(line.c_str() + line.find(": ") + 2, "%d lines", &lines), 1) << line;
            EXPECT_NE(lines % 25, 0) << line;
            EXPECT_EQ(line.find("slots"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(warnings, 3) << out.str();  // [^6unsichtbar!], [^6Hallo Nachteule!], °!na
}

}  // namespace
