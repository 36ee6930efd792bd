// tvmag colours: which colour each markup code gives in this issue, read
// from its background picture's palette.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "formats/cp437.h"
#include "formats/png.h"
#include "formats/rgb.h"
#include "sim/font_rom.h"
#include "tvmag/tvmag.h"
#include "viewer/limits.h"

namespace tvmag {

namespace {

// Turns one code page 437 byte into its UTF-8 form through the host::kCp437 table, so shown(0xF8)
// is the degree sign the markup uses.
std::string shown(uint8_t c) {
    std::string s;
    host::append_utf8(s, host::kCp437[c]);
    return s;
}

// "^" and the printable character that selects `entry`, or "".
std::string caret_code(int entry) {
    // Inverts the markup rule colour = (character + 202) mod 256: entry 255 gives 53, "5", so
    // "^5"; entry 43 gives 97, "a"; a result outside 20h to 7Eh has no caret code.
    int c = (entry - 202) & 0xFF;
    if (c < 0x20 || c > 0x7E) return "";
    return "^" + std::string(1, static_cast<char>(c));
}

// "°" and the byte that selects `entry`, or "" where that byte cannot
// stand in a line (NUL and line feed end it, CR is dropped, 1Ah ends the
// text) or makes a toggle ("°0" then "0" or "1" is one anyway only before
// those, so "°0" stays).
std::string degree_code(int entry) {
    // Every other entry, F8h included, is its own byte after the degree sign: entry 67 is "°C".
    if (entry == 0 || entry == '\n' || entry == '\r' || entry == 0x1A) return "";
    return shown(0xF8) + shown(static_cast<uint8_t>(entry));
}

// Pads to `width` characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are not counted, so
// "°0" counts as two; a longer string is kept whole.
std::string pad(const std::string& s, size_t width) {
    size_t chars = 0;
    for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
    return s + std::string(width > chars ? width - chars : 0, ' ');
}

std::string rgb(const Backdrop& b, int i) {
    char s[32];
    host::Rgb c = host::dac_rgb(&b.dac[0], i);
    std::snprintf(s, sizeof s, "(%u, %u, %u)", c.r, c.g, c.b);
    return s;
}

std::string ansi(const Backdrop& b, int i, bool fg) {
    char s[40];
    host::Rgb c = host::dac_rgb(&b.dac[0], i);
    std::snprintf(s, sizeof s, "\x1b[%d;2;%u;%u;%um", fg ? 38 : 48, c.r, c.g, c.b);
    return s;
}

// Builds the text chart: each row gives the codes, the entry, its RGB and its contrast against
// entry 0, first for the common caret codes, then for all 256 entries.
std::string chart(const Backdrop& b, const std::string& picture, bool swatches) {
    std::string o = "Markup colours of " + picture + ", text on the cleared page's " + colour_name(b, 0) + "\n";
    auto row = [&](const std::string& code, const std::string& other, int entry) {
        char r[16];
        std::snprintf(r, sizeof r, "%5.2f:1", contrast(b, static_cast<uint8_t>(entry), 0));
        std::string line = pad(code, 5) + pad(other, 4) + pad(std::to_string(entry), 5) + pad(rgb(b, entry), 17) + r;
        // With swatches, a block in the entry's colour and "Text" in it on entry 0 come first,
        // each closed by a reset so the columns follow in the terminal's own colours.
        if (swatches)
            line = ansi(b, entry, false) + "    \x1b[0m " + ansi(b, 0, false) + ansi(b, entry, true) + " Text \x1b[0m " +
                   line;
        o += line + "\n";
    };
    o += "\nThe codes in use:\n";
    if (swatches) o += "           ";
    o += "code     entry RGB               contrast\n";
    const char usual[] = "0123456789Aa^ ";
    // Same rule as caret_code run forwards: "5" (53) + 202 is 255, "a" (97) + 202 is 299, 43 after
    // the mask; the blank is shown as U+2423 so it can be seen.
    for (const char* c = usual; *c; ++c) {
        int entry = (*c + 202) & 0xFF;
        row(std::string("^") + (*c == ' ' ? "\u2423" : std::string(1, *c)), "", entry);
    }
    o += "\n\"" + shown(0xF8) + "\" and a byte select the byte's entry; every entry:\n";
    if (swatches) o += "           ";
    o += "codes    entry RGB               contrast\n";
    for (int e = 0; e < 256; ++e) row(degree_code(e), caret_code(e), e);
    o += "(\"^0\" before \"0\" or \"1\", and \"" + shown(0xF8) + "0\" before them, switch raw mode instead; " +
         "\u2423 is a space)\n";
    return o;
}

}  // namespace

// Draws the chart as a 640 x 1024 graphic picture in the backdrop's palette: four columns 160
// pixels wide, each holding 64 entries on 16-pixel rows, so entry 100 sits at x 160, y 576.
sim::Picture colour_chart(const Backdrop& b) {
    sim::Picture p;
    p.text_mode = false;
    p.width = 640;
    p.height = 64 * 16;
    p.dac = b.dac;
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, 0);
    // All labels use the entry from 1 to 255 with the highest contrast against entry 0; on a tie
    // the lowest entry stays.
    int label = 1;
    for (int e = 1; e < 256; ++e)
        if (contrast(b, static_cast<uint8_t>(e), 0) > contrast(b, static_cast<uint8_t>(label), 0)) label = e;
    // Copies one 8 x 16 glyph from the ROM font, high bit leftmost, setting only its lit pixels so
    // entry 0 shows between them.
    auto put = [&](int x, int y, uint8_t ch, int colour) {
        for (int r = 0; r < 16; ++r)
            for (int j = 0; j < 8; ++j)
                if (sim::kRomFont16[ch * 16 + r] & (0x80 >> j))
                    p.pixels[static_cast<size_t>(y + r) * p.width + x + j] = static_cast<uint8_t>(colour);
    };
    for (int e = 0; e < 256; ++e) {
        int x = (e / 64) * 160, y = (e % 64) * 16;
        for (int r = 1; r < 15; ++r)
            for (int j = 1; j < 15; ++j) p.pixels[static_cast<size_t>(y + r) * p.width + x + j] = static_cast<uint8_t>(e);
        char num[8];
        std::snprintf(num, sizeof num, "%3d", e);
        // Nine label cells: three-digit number, blank, caret code, blank, degree code, with blanks
        // where a code is missing, starting 24 pixels in, past the swatch.
        std::vector<uint8_t> text(num, num + 3);
        text.push_back(' ');
        int c = (e - 202) & 0xFF;
        bool caret = c >= 0x20 && c <= 0x7E;
        text.push_back(caret ? '^' : ' ');
        text.push_back(caret ? static_cast<uint8_t>(c) : ' ');
        text.push_back(' ');
        bool degree = !degree_code(e).empty();
        text.push_back(degree ? 0xF8 : ' ');
        text.push_back(degree ? static_cast<uint8_t>(e) : ' ');
        for (size_t k = 0; k < text.size(); ++k) put(x + 24 + static_cast<int>(k) * 8, y, text[k], label);
        const char* sample = "Text";
        for (int k = 0; k < 4; ++k) put(x + 24 + 10 * 8 + k * 8, y, static_cast<uint8_t>(sample[k]), e);
    }
    return p;
}

// Returns 2 when the options do not parse and 1 when there is no background picture with a
// palette, the PNG cannot be written or the output stream failed; --png writes the picture chart
// in place of the text one.
int colours_main(const Args& args, std::ostream& out, std::ostream& err) {
    Parsed p;
    if (!parse_args("colours", args, p, err)) return 2;
    if (!p.operands.empty()) return bad_usage("colours", err, "it takes no " + p.operands[0] + ": the issue is --drive DIR");
    const std::string drive_dir = p.get("--drive", "."), png = p.get("--png");
    if (p.has("--png") && png.empty()) return bad_usage("colours", err, "--png needs its FILE");
    Pictures pics = check_pictures(drive_dir);
    for (const auto& n : pics.notes) err << "tvmag: " << n << "\n";
    const std::string picture = (std::filesystem::path(drive_dir) / kScreenPicture).string();
    if (!pics.have_backdrop) {
        for (const auto& f : pics.findings)
            if (f.kind == Finding::Error && f.about == Finding::Background) err << format(f) << "\n";
        err << "tvmag: no background picture with a palette in " << drive_dir << " (--drive DIR names another)\n";
        return 1;
    }
    if (!png.empty()) {
        std::string why;
        if (!host::write_png(png, colour_chart(pics.backdrop), why)) {
            err << "tvmag: " << why << "\n";
            return 1;
        }
        return 0;
    }
    const char* term = std::getenv("TERM");
    // Swatches only when writing to std::cout with standard output a terminal and TERM set to
    // something other than "dumb"; any other stream gets plain text.
    bool swatches = &out == &std::cout && isatty(1) && term != nullptr && std::string(term) != "dumb";
    out << chart(pics.backdrop, picture, swatches);
    return out ? 0 : 1;
}

}  // namespace tvmag
