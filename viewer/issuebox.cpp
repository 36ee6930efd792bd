// The printout box's text with the issue's name: the words of the box's
// request, the name after "stammt aus", filled into four lines of 76
// characters. Every line but the last is justified: its first blank
// widened once, then the blanks from the line's end backwards, one each in
// turn; the last line is left as it is and padded with blanks. The name
// WUMa-PaXuLoM #6 gives the box as it always was.
#include "viewer/issuebox.h"

volatile IssueField issuefield = {"tviewtm:issue=", {0}};

namespace {

const char kBefore[] = "Dieser Text stammt aus ";
// Code page 437: 94 is o-umlaut.
const char kAfter[] =
    " Bitte schreibe deinen Kommentar zu diesem Text auf ein Blatt Papier. Wenn du mit allen Artikeln fertig "
    "bist, schicke uns deine Kommentare. Wir ben\x94tigen unbedingt Feedback, sonst wissen wir nicht, was unsere "
    "Leser interessiert und was wir schreiben sollen!";
const char kStandardName[] = "WUMa-PaXuLoM #6";

enum { kTextMax = sizeof kBefore + kIssueNameBytes + sizeof kAfter + 2, kWordsMax = kTextMax / 2 + 1 };

uint16_t append(uint8_t* text, uint16_t n, const char* s) {
    while (*s != 0) text[n++] = static_cast<uint8_t>(*s++);
    return n;
}

}  // namespace

bool issueboxlines(const uint8_t* name, uint8_t lines[4][kBoxTextBytes]) {
    if (name == nullptr || name[0] == 0) name = reinterpret_cast<const uint8_t*>(kStandardName);
    // The paragraph: blanks of the name taken as one, a full stop after it
    // unless it ends in one of its own.
    uint8_t text[kTextMax];
    uint16_t n = append(text, 0, kBefore);
    const uint16_t start = n;
    for (uint16_t i = 0; name[i] != 0; ++i) {
        if (i >= kIssueNameBytes) return false;
        if (name[i] < 0x20) return false;  // a control byte would move the printer's head
        if (name[i] == ' ' && (n == start || text[n - 1] == ' ')) continue;
        text[n++] = name[i];
    }
    while (n > start && text[n - 1] == ' ') --n;
    if (n == start) return false;
    const uint8_t last = text[n - 1];
    if (last != '.' && last != '!' && last != '?') text[n++] = '.';
    n = append(text, n, kAfter);

    uint16_t word[kWordsMax], len[kWordsMax], words = 0;
    for (uint16_t i = 0; i < n; ++i) {
        if (text[i] == ' ') continue;
        if (i == 0 || text[i - 1] == ' ') {
            word[words] = i;
            len[words++] = 0;
        }
        ++len[words - 1];
    }

    uint16_t w = 0;
    for (int line = 0; line < 4; ++line) {
        uint8_t* out = lines[line];
        for (int i = 0; i < kBoxTextBytes; ++i) out[i] = ' ';
        if (w < words && len[w] > kBoxTextBytes) return false;
        const uint16_t first = w;
        uint16_t used = 0;
        while (w < words) {
            const uint16_t more = static_cast<uint16_t>((w > first ? 1 : 0) + len[w]);
            if (used + more > kBoxTextBytes) break;
            used = static_cast<uint16_t>(used + more);
            ++w;
        }
        const uint16_t gaps = w > first ? w - first - 1 : 0;
        uint8_t gap[kBoxTextBytes];
        for (uint16_t g = 0; g < gaps; ++g) gap[g] = 1;
        if (w < words && gaps > 0) {  // justified, as the box's lines always were
            uint16_t extra = kBoxTextBytes - used, g = gaps - 1;
            if (extra > 0) {
                ++gap[0];
                --extra;
            }
            for (; extra > 0; --extra) {
                ++gap[g];
                g = g == 0 ? gaps - 1 : g - 1;
            }
        }
        uint16_t x = 0;
        for (uint16_t k = first; k < w; ++k) {
            for (uint16_t c = 0; c < len[k]; ++c) out[x++] = text[word[k] + c];
            if (k + 1 < w) x = static_cast<uint16_t>(x + gap[k - first]);
        }
    }
    return w == words;
}

bool setissuename(const uint8_t* name) {
    uint8_t lines[4][kBoxTextBytes];
    uint16_t n = 0;
    while (name[n] != 0)
        if (++n >= kIssueNameBytes) return false;
    if (n > 0 && !issueboxlines(name, lines)) return false;
    for (uint16_t i = 0; i < kIssueNameBytes; ++i) issuefield.name[i] = i < n ? name[i] : 0;
    return true;
}
