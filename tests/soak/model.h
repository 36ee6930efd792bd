// A reference model of what the viewer draws and prints, written from its
// documented behaviour; the soak test and the text fuzz target compare the
// program against it. The article itself (line table, markup) is tvmag's
// model, the one `tvmag check` reports on.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/font_rom.h"
#include "tvmag/article_model.h"
#include "viewer/limits.h"

namespace model {

constexpr int kWidth = 640, kHeight = 480;
using article::kSlots;
using article::kSlotBytes;
using article::Line;
using article::Cell;
using article::cells;
using article::is_code;
using article::printed;

// The slots' bytes of the line table the viewer fills.
inline std::vector<Line> read_slots(const uint8_t* d, size_t n) {
    std::vector<Line> slots;
    for (auto& s : article::read_table(d, n).slots) slots.push_back(std::move(s.b));
    return slots;
}

// The printout after its six-line box and blank line: each line, LF CR, FF.
inline Line printout_body(const std::vector<Line>& slots) {
    Line out;
    for (const Line& s : slots) {
        Line p = printed(s);
        out.insert(out.end(), p.begin(), p.end());
        out.push_back(0x0A);
        out.push_back(0x0D);
    }
    out.push_back(0x0C);
    return out;
}

// The box heading every printout: six lines of 78 bytes, each ended by
// LF CR, then a blank line. True when `p` starts with one.
constexpr size_t kBoxBytes = ::kBoxBytes;
inline bool starts_with_box(const Line& p) {
    if (p.size() < kBoxBytes) return false;
    for (int r = 0; r < 6; ++r) {
        const uint8_t* l = &p[r * 80];
        if (l[78] != 0x0A || l[79] != 0x0D) return false;
        uint8_t left = r == 0 ? 0xDA : r == 5 ? 0xC0 : 0xB3;
        uint8_t right = r == 0 ? 0xBF : r == 5 ? 0xD9 : 0xB3;
        if (l[0] != left || l[77] != right) return false;
        for (int i = 1; i < 77; ++i)
            if ((r == 0 || r == 5) ? l[i] != 0xC4 : (l[i] < 0x20 || l[i] == 0xC4)) return false;
    }
    return p[480] == 0x0A && p[481] == 0x0D;
}

// Draws a line's cells in the 8 x 16 ROM font at text row `row`; set glyph
// bits only, the rest stays as it was.
inline void draw_line(std::vector<uint8_t>& screen, const Line& slot, int row) {
    for (const Cell& c : cells(slot))
        for (int r = 0; r < 16; ++r) {
            uint8_t bits = sim::kRomFont16[c.ch * 16 + r];
            for (int j = 0; j < 8; ++j)
                if (bits & (0x80 >> j))
                    screen[static_cast<size_t>(row * 16 + r) * kWidth + c.column * 8 + j] = c.colour;
        }
}

// The 25 lines of the page starting at `top`.
inline void draw_page(std::vector<uint8_t>& screen, const std::vector<Line>& slots, size_t top) {
    for (size_t row = 0; row < 25 && top + row < slots.size(); ++row)
        draw_line(screen, slots[top + row], static_cast<int>(row));
}

// A 10 x 20 pointer with colour 0 transparent, top-left at (x, y), clipped.
inline void draw_pointer(std::vector<uint8_t>& screen, const std::vector<uint8_t>& img, int x, int y) {
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 10; ++c) {
            uint8_t v = img[r * 10 + c];
            int px = x + c, py = y + r;
            if (v != 0 && px >= 0 && py >= 0 && px < kWidth && py < kHeight)
                screen[static_cast<size_t>(py) * kWidth + px] = v;
        }
}

}  // namespace model
