// The screen's text read back from the picture: the viewer's pages of an
// article with colour codes, umlauts and box-drawing characters read as the
// lines it drew, over the picture on the first page and the cleared text
// area after it.
#include <gtest/gtest.h>

#include "formats/cp437.h"
#include "host/common/screen_text.h"
#include "tests/support/support.h"

namespace {

// A line as the viewer draws it: colour codes dropped, 80 columns, as UTF-8.
std::string drawn(const std::string& line) {
    std::string bytes;
    for (size_t i = 0; i < line.size() && bytes.size() < 80; ++i) {
        if (line[i] == '^' && i + 1 < line.size()) ++i;
        else bytes += line[i];
    }
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    return host::cp437_to_utf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string page(const std::vector<std::string>& lines, size_t top) {
    std::string want;
    for (size_t k = top; k < lines.size() && k < top + 25; ++k) want += drawn(lines[k]) + "\n";
    while (want.size() >= 2 && want[want.size() - 2] == '\n') want.pop_back();
    return want == "\n" ? "" : want;
}

TEST(ScreenText, ReadsEveryPageAsDrawn) {
    std::vector<std::string> lines = {"^1\x8E" "rger \x81" "ber Gr\x94\xE1" "e: \x84\x94\x81\x99\x9A",
                                      "\xDA\xC4\xC4\xC4\xBF  ^2\xC9\xCD\xBB  \xB3x\xB3 \xC3\xC5\xB4",
                                      "\xC0\xC4\xC4\xC4\xD9  ^3\xC8\xCD\xBC  mixed ^4colours^5 in one line", "^2\xDB\xDB ^3\xDB\xDB\xB2\xB1\xB0"};
    for (int i = 0; i < 40; ++i) lines.push_back("^" + std::to_string(i % 6) + "Zeile " + std::to_string(i) +
                                                 " {[(|)]} ~!@#$%&*_+=-;:'\",.<>/?\\ " + std::string(i % 7, 'x'));
    lines.push_back(std::string(85, 'w'));  // cut at 80 columns
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    tt::TempDir dir;
    tt::write_pictures(dir);
    dir.write("T.TXT", text);
    // The pointer off the text area, where no text is; no page after the last.
    const std::string key = "press pgdn\nwait 100\nrelease pgdn\nwait 1500\n";
    tt::Run run = tt::run_viewer(dir, {"T.TXT"}, "wait 2500\nmouse 300 420\nwait 100\nshot 1.png\n" + key + "shot 2.png\n" +
                                                     key + "shot 3.png\n");
    ASSERT_EQ(run.shots.size(), 3u);
    EXPECT_EQ(host::screen_text(run.shots[0]), page(lines, 0));
    EXPECT_EQ(host::screen_text(run.shots[1]), page(lines, 25));
    EXPECT_EQ(host::screen_text(run.shots[2]), page(lines, 25));
}

TEST(ScreenText, TextModeAndBlankScreensReadEmpty) {
    sim::Picture text;
    EXPECT_EQ(host::screen_text(text), "");
    sim::Picture flat;
    flat.text_mode = false;
    flat.width = 640, flat.height = 480;
    flat.pixels.assign(640 * 480, 3);
    EXPECT_EQ(host::screen_text(flat), "");
}

}  // namespace
