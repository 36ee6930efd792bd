// A reference model of what the viewer reads, draws and prints, written from
// its documented behaviour; the soak test and the text fuzz target compare
// the program against it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/font_rom.h"

namespace model {

constexpr int kWidth = 640, kHeight = 480;
constexpr size_t kSlots = 600, kSlotBytes = 90;

using Line = std::vector<uint8_t>;  // a slot's bytes, without its NUL

// The line table the reader fills, by the documented rules. The text is
// read in DOS text mode: CR is dropped, 1Ah ends it. A line is the bytes
// before a line feed; the bytes after the last line feed never form one,
// however many there are. A line takes one slot per 90 bytes (an empty
// line one slot). The table has 600 slots: a line that does not fit whole,
// and every line after it, is left out.
inline std::vector<Line> read_slots(const uint8_t* d, size_t n) {
    std::vector<Line> lines;
    Line cur;
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = d[i];
        if (c == '\r') continue;
        if (c == 0x1A) break;
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    std::vector<Line> slots;
    for (const Line& l : lines) {
        size_t need = l.empty() ? 1 : (l.size() + kSlotBytes - 1) / kSlotBytes;
        if (slots.size() + need > kSlots) break;
        for (size_t k = 0; k < need; ++k) {
            size_t from = k * kSlotBytes, to = std::min(l.size(), from + kSlotBytes);
            slots.emplace_back(l.begin() + static_cast<std::ptrdiff_t>(from),
                               l.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
    return slots;
}

inline bool is_code(uint8_t c) { return c == '^' || c == 0xF8; }

// What one marked-up line looks like: (column, character, colour) cells.
struct Cell {
    int column;
    uint8_t ch, colour;
};

// `line` is read up to its first NUL, like the program's C strings.
inline std::vector<Cell> cells(const Line& slot) {
    Line line(slot.begin(), slot.end());
    line.push_back(0);
    line.push_back(0);
    line.push_back(0);
    std::vector<Cell> out;
    bool raw = false;
    uint8_t colour = 255;
    for (size_t i = 0; line[i] != 0 && out.size() < 80;) {
        uint8_t c = line[i];
        if (is_code(c) && line[i + 1] == '0' && (line[i + 2] == '0' || line[i + 2] == '1')) {
            raw = line[i + 2] == '1';
            i += 3;
        } else if (is_code(c) && !raw) {
            if (line[i + 1] == 0) break;
            colour = c == '^' ? static_cast<uint8_t>(line[i + 1] + 202) : line[i + 1];
            i += 2;
        } else {
            out.push_back({static_cast<int>(out.size()), c, colour});
            ++i;
        }
    }
    return out;
}

// The bytes the printout sends for one line: its text without markup.
inline Line printed(const Line& slot) {
    Line line(slot.begin(), slot.end());
    line.push_back(0);
    line.push_back(0);
    line.push_back(0);
    Line out;
    bool raw = false;
    for (size_t i = 0; line[i] != 0;) {
        uint8_t c = line[i];
        if (is_code(c) && line[i + 1] == '0' && (line[i + 2] == '0' || line[i + 2] == '1')) {
            raw = line[i + 2] == '1';
            i += 3;
        } else if (is_code(c) && !raw) {
            if (line[i + 1] == 0) break;
            i += 2;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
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
inline bool starts_with_box(const Line& p) {
    const size_t kBox = 6 * 80 + 2;
    if (p.size() < kBox) return false;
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
constexpr size_t kBoxBytes = 6 * 80 + 2;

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
