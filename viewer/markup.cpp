// Marked-up text lines on the screen. "^c" picks colour c + 202, "\xF8c"
// colour c itself; "^00"/"^01" (either code character) switch raw mode,
// in which the code characters are drawn as they are.
#include "vesa/romfont.h"
#include "viewer/viewer.h"

namespace {
bool is_code(uint8_t c) { return c == '^' || c == 0xF8; }
}  // namespace

void tvtexttm(const uint8_t* line, uint8_t row) {
    uint8_t pos = 0, column = 0, colour = 255;
    bool raw = false;
    while (line[pos] != 0 && column < 80) {
        uint8_t c = line[pos];
        if (is_code(c) && line[pos + 1] == '0' && (line[pos + 2] == '0' || line[pos + 2] == '1')) {
            raw = line[pos + 2] == '1';
            pos = static_cast<uint8_t>(pos + 3);
            continue;
        }
        if (is_code(c) && !raw) {
            uint8_t n = line[pos + 1];
            if (n == 0) break;  // a code at the end of the line has no colour
            colour = c == '^' ? static_cast<uint8_t>(n + 202) : n;
            pos = static_cast<uint8_t>(pos + 2);
            continue;
        }
        charVESA(c, 16, colour, static_cast<int16_t>(8 * column), static_cast<int16_t>(16 * row));
        ++pos;
        ++column;
    }
}

void drawpage(uint16_t k) {
    for (uint8_t row = 0; row < kPageLines && static_cast<int32_t>(k) <= lastline; ++row, ++k)
        tvtexttm(textlines[k], row);
}
