#include "vesa/pcx.h"

#include "vesa/banked.h"
#include "vesa/modes.h"
#include "vesa/palette.h"

uint8_t pcxpal[768];

namespace {

// A stream that reads FFh once the file has ended.
struct Source {
    PcFile* f;
    bool ended;
    uint8_t next() {
        int c = pc_fgetc(f);
        if (c == PC_EOF) { ended = true; return 0xFF; }
        return static_cast<uint8_t>(c);
    }
};

// The run-length code, one step at a time, shared by both loaders: a byte
// C1h..FFh is a count (1..63) for the byte after it, whatever that byte is,
// and stands for no pixel itself; C0h counts zero, so the byte after it is
// a code again. Any other byte is one pixel of its own colour. Returns the
// pixels of the step, with their colour in `v`.
struct Codes {
    Source& s;
    uint8_t run;
    uint8_t step(uint8_t& v) {
        if (run > 0) {
            uint8_t times = run;
            run = 0;
            v = s.next();
            return times;
        }
        uint8_t b = s.next();
        if ((b & 0xC0) == 0xC0) {
            run = b & 0x3F;
            return 0;
        }
        v = b;
        return 1;
    }
};

struct Header {
    uint16_t w, h;  // width and height minus one
    uint32_t count; // pixels in the picture
};

Header read_header(Source& s) {
    for (int i = 0; i < 4; ++i) s.next();
    uint16_t v[4];
    for (int i = 0; i < 4; ++i) {
        uint8_t lo = s.next();
        v[i] = static_cast<uint16_t>(lo | s.next() << 8);
    }
    for (int i = 0; i < 116; ++i) s.next();
    Header h;
    h.w = static_cast<uint16_t>(v[2] - v[0]);
    h.h = static_cast<uint16_t>(v[3] - v[1]);
    h.count = (static_cast<uint32_t>(h.w) + 1) * (static_cast<uint32_t>(h.h) + 1);
    return h;
}

PcFile* open_or_die(const char* name, const char* message) {
    PcFile* f = pc_fopen(name, "rb");
    if (!f) {
        screen(3);
        pc_printf("%s", message);
        pc_exit(1);
    }
    return f;
}

// Positions the file on its last 768 bytes. A file shorter than that has
// no palette of its own: it is read from the start, and what is missing
// reads as FFh like any byte past the end.
void seek_palette(PcFile* f) {
    if (pc_fseek(f, -768, PC_SEEK_END) != 0) pc_fseek(f, 0, PC_SEEK_SET);
}

// Bytes of video memory known to hold the filler already.
struct Filled {
    int32_t lo = 1, hi = 0;
};

// Colour 255 on row y, columns xa..xb (no wrap in between), except where
// `done` says it is there already; only what lies in video memory is drawn.
void fill_span(int16_t y, int32_t xa, int32_t xb, Filled& done, int32_t mem_end) {
    int32_t base = static_cast<int32_t>(y) * bytesperline;
    int32_t lo = base + xa, hi = base + xb;
    if (lo < 0) lo = 0;
    if (hi > mem_end - 1) hi = mem_end - 1;
    if (lo > hi) return;
    for (int32_t off = lo; off <= hi; ++off) {
        if (off >= done.lo && off <= done.hi) { off = done.hi; continue; }
        psetVESA(static_cast<int16_t>(off - base), y, 255);
    }
    if (done.lo <= done.hi && lo <= done.hi + 1 && hi + 1 >= done.lo) {
        if (lo < done.lo) done.lo = lo;
        if (hi > done.hi) done.hi = hi;
    } else {
        done.lo = lo;
        done.hi = hi;
    }
}

// The `left` pixels after the end of the file, from (column, row) on, are
// all colour 255. Drawn one by one, a picture far wider than a scan line
// (or 65536 wide, whose rows never advance) paints the same bytes over and
// over for minutes; drawn as the byte ranges its rows cover, each byte is
// painted about once. Rows and columns step as in the decoding loop.
void fill_rest(int16_t x0, int16_t y0, uint16_t w, uint16_t column, uint16_t row, uint32_t left,
               int32_t mem_end) {
    Filled done[2];  // the part of a row before x wraps past 32767, and after
    while (left > 0) {
        uint32_t len = static_cast<uint32_t>(w) + 1 - column;
        if (len > left) len = left;
        int16_t y = static_cast<int16_t>(y0 + row);
        int32_t xa = static_cast<int16_t>(x0 + column);
        uint32_t first = static_cast<uint32_t>(32768 - xa);
        if (first > len) first = len;
        fill_span(y, xa, xa + static_cast<int32_t>(first) - 1, done[0], mem_end);
        if (len > first) fill_span(y, -32768, -32768 + static_cast<int32_t>(len - first) - 1, done[1], mem_end);
        left -= len;
        uint32_t next = column + len;
        if (next > w) {
            column = 0;
            if (w != 0xFFFF) ++row;
        } else {
            column = static_cast<uint16_t>(next);
        }
    }
}

}  // namespace

void loadpcxVESA(const char* name, uint8_t paltype, int16_t x0, int16_t y0) {
    PcFile* f = open_or_die(name, "PCX-Datei kann nicht geladen werden!\n");
    Source s{f, false};
    Header hd = read_header(s);
    // Once the file has ended, the rest of the picture is colour 255 in
    // runs of 63 (the last one may run past the picture's end); it is drawn
    // only as far as video memory reaches.
    int32_t mem_end = static_cast<int32_t>(word_at(VbeInfoBlock, 18)) << 16;
    if (mem_end <= 0) mem_end = 0x7FFFFFFF;
    Codes codes{s, 0};
    uint16_t column = 0, row = 0;
    uint32_t n = 0;
    do {
        uint8_t v = 0;
        uint8_t times = codes.step(v);
        if (times == 0) continue;  // a count: its pixels come with the next byte
        for (uint8_t k = 0; k < times; ++k) {
            psetVESA(static_cast<int16_t>(x0 + column), static_cast<int16_t>(y0 + row), v);
            ++n;
            if (++column > hd.w) { column = 0; ++row; }
        }
        if (s.ended) {
            uint32_t rest = n < hd.count ? (hd.count - n + 62) / 63 * 63 : 0;  // count < 2^32 - 62
            fill_rest(x0, y0, hd.w, column, row, rest, mem_end);
            break;
        }
    } while (n < hd.count);
    if (paltype != 0) {
        seek_palette(f);
        s.ended = false;
        if (paltype == 1) {
            for (uint16_t i = 0; i < 256; ++i) {
                uint8_t r = s.next(), g = s.next(), b = s.next();
                setpal(static_cast<uint8_t>(i), r >> 2, g >> 2, b >> 2);
            }
        } else if (paltype == 2) {
            for (uint16_t i = 0; i < 768; ++i) pcxpal[i] = s.next() >> 2;
        }
    }
    pc_fclose(f);
}

void loadpcxsprt(const char* name, uint8_t* buffer, uint16_t size) {
    PcFile* f = open_or_die(name, "PCX-Datei kann nicht geladen werden!");
    Source s{f, false};
    Header hd = read_header(s);
    uint32_t stop = hd.count < size ? hd.count : size;
    Codes codes{s, 0};
    uint32_t n = 0;
    do {
        uint8_t v = 0;
        uint8_t times = codes.step(v);
        for (uint8_t k = 0; k < times; ++k, ++n)
            if (n < size) buffer[n] = v;
    } while (n < stop);
    pc_fclose(f);
}
