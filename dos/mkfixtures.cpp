// Writes the DOS end-to-end test's files: the two pictures (the DOS set of
// tests/support/fixtures.h), a stand-in demo article (used when the demo issue is
// not built) and PAGES50.TXT, a text of exactly two full pages. Texts are DOS files: CR LF line ends, and a
// 1Ah after which nothing may be shown.
//
// The texts avoid '-', '0', '@' and F4h: DOSBox's BIOS draws those four
// glyphs differently from the emulated card.
//
//   dosfixtures OUTDIR
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

namespace {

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
    bool ok = fixtures::write_dos_pictures(dir) &&
              write_text(dir + "/PAGES50.TXT", pages50(), "Nach dem Dateiende: nie zu sehen\r\n") &&
              write_text(dir + "/ARTICLE.TXT", article(), "");
    if (!ok) {
        std::fprintf(stderr, "dosfixtures: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
