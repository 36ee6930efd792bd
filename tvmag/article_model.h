// The article as the viewer reads it: the line table it fills from the file,
// and the markup walk of one line. `tvmag check` tells authors what it finds
// here; the soak test and the text fuzz target hold the viewer to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "viewer/viewer.h"

namespace article {

constexpr size_t kSlots = kMaxLines, kSlotBytes = kLineBytes - 1;  // the viewer's own table
constexpr int kRows = kPageLines, kColumns = kPageColumns;
constexpr size_t kNone = static_cast<size_t>(-1);

// The pages `slots` lines of the table fill; an empty article is one page.
inline int page_count(int slots) { return slots == 0 ? 1 : (slots + kRows - 1) / kRows; }

using Line = std::vector<uint8_t>;  // a slot's bytes, without its NUL

struct Slot {
    Line b;
    std::vector<size_t> from;  // each byte's offset in the file
    bool continued = false;    // goes on from the slot before (a line over 90 bytes)
};

struct Table {
    std::vector<Slot> slots;
    size_t stop = kNone;  // a 1Ah byte that ends the text
    size_t cut = kNone;   // the first line left out because the table is full
    size_t tail = kNone;  // the first byte after the last line feed (they form no line)
};

// The line table the viewer fills. The text is read in DOS text mode: CR is
// dropped, 1Ah ends it. A line is the bytes before a line feed; the bytes
// after the last line feed never form one, however many there are. A line
// takes one slot per 90 bytes (an empty line one slot). The table has 600
// slots: a line that does not fit whole, and every line after it, is left out.
inline Table read_table(const uint8_t* d, size_t n) {
    Table t;
    std::vector<size_t> text;  // offsets of the bytes the viewer reads
    for (size_t i = 0; i < n; ++i) {
        if (d[i] == 0x1A) {
            t.stop = i;
            break;
        }
        if (d[i] != '\r') text.push_back(i);
    }
    size_t start = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        if (d[text[k]] != '\n') continue;
        size_t len = k - start;
        size_t need = len == 0 ? 1 : (len + kSlotBytes - 1) / kSlotBytes;
        if (t.cut == kNone && t.slots.size() + need > kSlots) t.cut = text[start];
        for (size_t s = 0; s < need && t.cut == kNone; ++s) {
            Slot slot;
            slot.continued = s > 0;
            for (size_t j = start + s * kSlotBytes; j < k && j < start + (s + 1) * kSlotBytes; ++j) {
                slot.b.push_back(d[text[j]]);
                slot.from.push_back(text[j]);
            }
            t.slots.push_back(std::move(slot));
        }
        start = k + 1;
    }
    if (start < text.size()) t.tail = text[start];
    return t;
}

inline bool is_code(uint8_t c) { return c == '^' || c == 0xF8; }

// One step of the viewer's reading of a line.
struct Step {
    enum Kind {
        Toggle,  // code character, "0", "0" or "1": raw mode off or on
        Code,    // code character and its colour character
        Char,    // a drawn (and printed) character
        End,     // a code character with nothing after it: the line ends
    } kind;
    size_t at;       // index in the line of the step's first byte
    uint8_t ch;      // Char: the character; Code: the colour character
    uint8_t colour;  // Char: drawn in; Code: chosen
    bool raw;        // raw mode after the step
    int column;      // Char: its screen column (from 80 on it is cut off)
};

// Calls f(step) for each step of `line`, read up to its first NUL like the
// program's C strings. Every line starts in colour 255, outside raw mode.
template <class F>
void walk(const Line& line, F&& f) {
    const size_t n = line.size();
    auto get = [&](size_t k) -> uint8_t { return k < n ? line[k] : 0; };
    bool raw = false;
    uint8_t colour = 255;
    int column = 0;
    for (size_t i = 0; i < n && line[i] != 0;) {
        uint8_t c = line[i];
        if (is_code(c) && get(i + 1) == '0' && (get(i + 2) == '0' || get(i + 2) == '1')) {
            raw = get(i + 2) == '1';
            f(Step{Step::Toggle, i, get(i + 2), colour, raw, column});
            i += 3;
        } else if (is_code(c) && !raw) {
            uint8_t v = get(i + 1);
            if (v == 0) {
                f(Step{Step::End, i, 0, colour, raw, column});
                return;
            }
            colour = c == '^' ? static_cast<uint8_t>(v + 202) : v;
            f(Step{Step::Code, i, v, colour, raw, column});
            i += 2;
        } else {
            f(Step{Step::Char, i, c, colour, raw, column++});
            ++i;
        }
    }
}

// What one line looks like: (column, character, colour) cells.
struct Cell {
    int column;
    uint8_t ch, colour;
};

inline std::vector<Cell> cells(const Line& line) {
    std::vector<Cell> out;
    walk(line, [&](const Step& s) {
        if (s.kind == Step::Char && s.column < kColumns) out.push_back({s.column, s.ch, s.colour});
    });
    return out;
}

// The bytes the printout sends for one line: its text without markup.
inline Line printed(const Line& line) {
    Line out;
    walk(line, [&](const Step& s) {
        if (s.kind == Step::Char) out.push_back(s.ch);
    });
    return out;
}

}  // namespace article
