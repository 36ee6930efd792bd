// Draws the DOS end-to-end test's files: the two pictures, a stand-in demo
// article (used when the demo issue is not built) and PAGES50.TXT, a text
// of exactly two full pages. Texts are DOS files: CR LF line ends, and a
// 1Ah after which nothing may be shown.
//
// The texts avoid '-', '0', '@' and F4h: DOSBox's BIOS draws those four
// glyphs differently from the emulated card.
//
//   dosfixtures OUTDIR
#include <cstdio>
#include <string>
#include <vector>

#include "tools/pcx_write.h"

namespace {

constexpr int kW = 640, kH = 480;

std::vector<uint8_t> palette() {
    std::vector<uint8_t> p(768, 0);
    auto set = [&](int i, int r, int g, int b) {  // 6-bit components
        p[3 * i] = static_cast<uint8_t>(r * 4);
        p[3 * i + 1] = static_cast<uint8_t>(g * 4);
        p[3 * i + 2] = static_cast<uint8_t>(b * 4);
    };
    for (int i = 0; i < 256; ++i) set(i, (i * 7) % 64, (i * 13) % 64, (i * 29) % 64);
    set(0, 0, 0, 0);
    set(2, 40, 20, 50);   // the buttons: the colour the viewer flashes, left (63,42,0)
    set(3, 20, 10, 0);    // arrows on the buttons
    set(7, 40, 40, 40);   // pointer outline: no other entry has this colour
    set(15, 63, 63, 63);  // pointer body
    for (int i = 0; i < 32; ++i) set(16 + i, i / 4, i / 3, 12 + i / 2);      // text backdrop
    for (int i = 0; i < 64; ++i) set(0xC0 + i, 16 + i / 2, 16 + i / 2, 20 + i / 2);  // panel
    set(250, 63, 63, 63);
    set(251, 63, 20, 20);
    set(252, 20, 63, 20);
    set(253, 63, 63, 10);
    set(254, 20, 50, 63);
    set(255, 60, 58, 50);  // the text's own colour until a code changes it
    return p;
}

pcx::Image pointer() {
    pcx::Image img{10, 20, std::vector<uint8_t>(200, 0), palette()};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) {
            int edge = y < 14 ? y * 9 / 13 : (y < 17 ? 4 : -1);
            if (x <= edge) img.pixels[y * 10 + x] = (x == 0 || x == edge || y == 13) ? 7 : 15;
        }
    return img;
}

void box(pcx::Image& img, int x0, int y0, int x1, int y1, uint8_t c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) img.pixels[y * kW + x] = c;
}

pcx::Image background() {
    pcx::Image img{kW, kH, std::vector<uint8_t>(kW * kH, 0), palette()};
    // Rows 0..399: diagonal stripes (runs), with a dotted band of single
    // bytes of C0h and up, which PCX can only store as runs of one.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t c = static_cast<uint8_t>(16 + ((x + 2 * y) / 8) % 32);
            if (y >= 180 && y < 220) c = static_cast<uint8_t>(0xC0 + (x * 7 + y * 3) % 64);
            img.pixels[y * kW + x] = c;
        }
    // The panel: a ramp across, the three buttons in the flash colour.
    for (int y = 400; y < kH; ++y)
        for (int x = 0; x < kW; ++x) img.pixels[y * kW + x] = static_cast<uint8_t>(0xC0 + x * 64 / kW);
    box(img, 12, 419, 136, 457, 2);   // print
    box(img, 464, 403, 525, 476, 2);  // back
    box(img, 562, 403, 623, 476, 2);  // forward
    for (int k = 0; k < 20; ++k) {
        box(img, 494 - k, 430 + k / 2, 494 + k, 430 + k / 2, 3);  // up arrow
        box(img, 592 - k, 450 - k / 2, 592 + k, 450 - k / 2, 3);  // down arrow
    }
    return img;
}

bool write_text(const std::string& path, const std::vector<std::string>& lines, const std::string& after_end) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    for (const auto& l : lines) std::fprintf(f, "%s\r\n", l.c_str());
    std::fputc(0x1A, f);
    std::fputs(after_end.c_str(), f);
    return std::fclose(f) == 0;
}

// Two-letter line names: no digit 0 anywhere.
std::string name(int i) { return std::string(1, static_cast<char>('A' + i / 26)) + static_cast<char>('a' + i % 26); }

std::vector<std::string> pages50() {
    std::vector<std::string> t;
    for (int i = 0; i < 50; ++i) {
        std::string l;
        int page = i / 25 + 1;
        switch (i % 25) {
            case 0: l = "^3Seite " + std::to_string(page) + " von zwei^5 \xCD\xCD\xCD\xCD\xCD\xCD Zeile " + name(i); break;
            case 3: l = "Umlaute: \x84\x94\x81 \x8E\x99\x9A \xE1, Rahmen \xDA\xC4\xC4\xBF \xB3\xB3 \xC0\xC4\xC4\xD9 Zeile " + name(i); break;
            case 5: l = "^1Rot^2Gr\x81n^4Blau^5 und \xF8\xFB" "Farbe 251 \xF8\xFF" "wieder normal, Zeile " + name(i); break;
            case 7: l = "Rohmodus: ^01^1 bleibt stehen ^00^2danach gr\x81n^5 Zeile " + name(i); break;
            case 24: l = "Letzte Zeile der Seite " + std::to_string(page) + ": " + name(i) + " |||||||||||||||||||||||||||||||||||||||||||||||||||"; break;
            default: {
                l = "Zeile " + name(i) + ": ";
                for (int k = 0; k < (i * 7) % 60; ++k) l += static_cast<char>('a' + (i + k) % 26);
            }
        }
        t.push_back(l);
    }
    return t;
}

std::vector<std::string> article() {
    return {
        "^3\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
        "^3\xBA^5  Ein Testartikel      ^3\xBA",
        "^3\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
        "",
        "Dieser Text steht an Stelle des Artikels der Demoausgabe, wenn jene nicht",
        "gebaut wird. Er zeigt ^1Farben^5, ^2Umlaute^5 (\x84\x94\x81\xE1) und den ^4Rohmodus^5:",
        "^01^1 bleibt hier stehen.^00",
        "",
        "Bild ab und Cursor runter bl\x84ttern weiter, Bild auf und Cursor hoch zur\x81" "ck,",
        "P druckt, Esc oder die rechte Maustaste beendet.",
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dosfixtures OUTDIR\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = pcx::write_file(dir + "/plomvex3.vxg", pointer()) &&
              pcx::write_file(dir + "/plomvex4.vxg", background()) &&
              write_text(dir + "/PAGES50.TXT", pages50(), "Nach dem Dateiende: nie zu sehen\r\n") &&
              write_text(dir + "/ARTICLE.TXT", article(), "");
    if (!ok) {
        std::fprintf(stderr, "dosfixtures: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
