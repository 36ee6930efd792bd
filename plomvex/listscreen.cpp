// The list screen, on the text grid of 80 x 25 cells of 8 x 16 pixels that
// the viewer's pages use: the name in row 1, a frame of box-drawing
// characters round rows 4..21 that hold the titles, the keys in row 23.
// The picture's palette gives the colours (the cover's, else the viewer's
// background's): entry 0 the list's ground, 255 the titles, 252 the name,
// 253 the frame and the keys, 2 the bar on the chosen title.
#include "plomvex/plomvex.h"

#include "vesa/banked.h"
#include "vesa/pcx.h"
#include "vesa/romfont.h"
#include "viewer/limits.h"

int16_t listtop;

namespace {

enum : uint8_t { kGround = 0, kBar = 2, kName = 252, kFrame = 253, kTitle = 255 };
enum {
    kLeft = 7, kRight = 72,       // the frame's columns
    kTop = 3, kBottom = 22,       // its rows
    kFirstRow = kTop + 1,         // the first title's row
    kNumberCol = 9,               // "12" in columns 9..10
    kTitleCol = 13,               // the title from here
    kTitleCols = kRight - 1 - kTitleCol,  // up to the column before the frame's
};

const char kCover[] = "PLOMVEX.PCX";
const char* const kBackground = kScreenPicture;  // the viewer's: the cover of an issue without one

void cell(uint8_t ch, uint8_t colour, int col, int row) {
    charVESA(ch, 16, colour, static_cast<int16_t>(col * 8), static_cast<int16_t>(row * 16));
}

void ground(int col0, int col1, int row, uint8_t colour) {
    boxVESA(static_cast<int16_t>(col0 * 8), static_cast<int16_t>(row * 16), static_cast<int16_t>(col1 * 8 + 7),
            static_cast<int16_t>(row * 16 + 15), colour);
}

int length(const char* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

// A title row: its number and as much of its title as fits; a longer
// title is cut and ends in "...".
void drawrow(int16_t i, bool chosen) {
    int row = kFirstRow + (i - listtop);
    uint8_t ink = chosen ? kGround : kTitle;
    ground(kLeft + 1, kRight - 1, row, chosen ? kBar : kGround);
    int number = i + 1;
    if (number >= 10) cell(static_cast<uint8_t>('0' + number / 10), ink, kNumberCol, row);
    cell(static_cast<uint8_t>('0' + number % 10), ink, kNumberCol + 1, row);
    const char* t = articles[i].title;
    int n = length(t);
    bool cut = n > kTitleCols;
    int shown = cut ? kTitleCols - 3 : n;
    for (int k = 0; k < shown; ++k) cell(static_cast<uint8_t>(t[k]), ink, kTitleCol + k, row);
    if (cut)
        for (int k = 0; k < 3; ++k) cell('.', ink, kTitleCol + shown + k, row);
}

void mark(uint8_t ch, int row) {
    ground(kRight - 4, kRight - 2, row, kGround);
    cell(ch, kFrame, kRight - 3, row);
}

// The frame; a triangle in its top or bottom edge says more titles lie
// above or below.
void drawframe(void) {
    for (int row = kTop; row <= kBottom; ++row) ground(kLeft, kRight, row, kGround);
    for (int col = kLeft + 1; col < kRight; ++col) {
        cell(0xCD, kFrame, col, kTop);
        cell(0xCD, kFrame, col, kBottom);
    }
    for (int row = kTop + 1; row < kBottom; ++row) {
        cell(0xBA, kFrame, kLeft, row);
        cell(0xBA, kFrame, kRight, row);
    }
    cell(0xC9, kFrame, kLeft, kTop);
    cell(0xBB, kFrame, kRight, kTop);
    cell(0xC8, kFrame, kLeft, kBottom);
    cell(0xBC, kFrame, kRight, kBottom);
    if (listtop > 0) mark(0x1E, kTop);
    if (listtop + kListRows < articlecount) mark(0x1F, kBottom);
}

// A line of text centred on `row`, on the list's ground one cell wider on
// each side, so that it reads over any cover.
void centred(const char* s, int row, uint8_t colour) {
    int n = length(s);
    if (n > 78) n = 78;
    int col = (80 - n) / 2;
    ground(col - 1, col + n, row, kGround);
    for (int k = 0; k < n; ++k) cell(static_cast<uint8_t>(s[k]), colour, col + k, row);
}

void drawlist(int16_t chosen) {
    drawframe();
    for (int16_t i = listtop; i < articlecount && i < listtop + kListRows; ++i) drawrow(i, i == chosen);
}

// The first title shown, such that `chosen` is in view and the list moves
// no further than it must.
int16_t topfor(int16_t chosen) {
    int16_t top = listtop;
    if (chosen < top) top = chosen;
    if (chosen >= top + kListRows) top = static_cast<int16_t>(chosen - kListRows + 1);
    return top;
}

}  // namespace

bool coverok(void) {
    PcFile* f = pc_fopen(kCover, "rb");
    if (!f) return true;
    uint8_t h[128];
    int n = 0;
    for (; n < 128; ++n) {
        int c = pc_fgetc(f);
        if (c == PC_EOF) break;
        h[n] = static_cast<uint8_t>(c);
    }
    // The subset the loader reads: 8 bits in one plane, run-length coded,
    // 640 x 480 with as many bytes to a line, the 256 colours at the end.
    auto word = [&h](int off) { return static_cast<uint16_t>(h[off] | h[off + 1] << 8); };
    bool ok = n == 128 && h[0] == 0x0A && h[2] == 1 && h[3] == 8 && h[65] == 1 &&
              static_cast<uint16_t>(word(8) - word(4)) == 639 && static_cast<uint16_t>(word(10) - word(6)) == 479 &&
              word(66) == 640;
    ok = ok && pc_fseek(f, -769, PC_SEEK_END) == 0 && pc_fgetc(f) == 0x0C;
    pc_fclose(f);
    return ok;
}

void drawlistscreen(int16_t chosen) {
    PcFile* f = pc_fopen(kCover, "rb");
    if (f) pc_fclose(f);
    loadpcxVESA(f ? kCover : kBackground, 2, 0, 0);
    listtop = topfor(chosen);
    centred(issuename[0] ? issuename : "Inhalt", 1, kName);
    drawlist(chosen);
    centred("\x18\x19 w\x84hlen   Enter lesen   Esc Ende", 23, kFrame);
}

void movechoice(int16_t from, int16_t to) {
    int16_t top = topfor(to);
    if (top != listtop) {
        listtop = top;
        drawlist(to);
        return;
    }
    drawrow(from, false);
    drawrow(to, true);
}

int16_t articleat(uint16_t x, uint16_t y) {
    int col = x / 8, row = y / 16;
    if (col <= kLeft || col >= kRight || row < kFirstRow || row >= kFirstRow + kListRows) return -1;
    int i = listtop + row - kFirstRow;
    return i < articlecount ? static_cast<int16_t>(i) : -1;
}
