// The core's constants: the sizes and names the viewer is built on. The
// tools, the tests and the web page (host/web/CMakeLists.txt reads this file)
// take them from here.
#pragma once

enum {
    kMaxLines = 600,    // the line table: a slot per line, a line over 90 bytes in several
    kLineBytes = 91,    // a slot: 90 bytes of text and its NUL
    kPageLines = 25,    // text rows on a page (the 80 x 25 cells of 8 x 16 glyphs)
    kPageColumns = 80,
    kSheetLines = 72,   // lines on a printer's sheet (6 lines per inch on 12 inches)
    kBoxBytes = 482,    // the printout's header: its box's six lines of 78 bytes and LF CR, a blank line
};
static_assert(kBoxBytes == 6 * (78 + 2) + 2);

// The pictures the viewer loads from its current directory.
constexpr char kPointerPicture[] = "plomvex3.vxg";  // the mouse pointer, 10 x 20
constexpr char kScreenPicture[] = "plomvex4.vxg";   // the page's background, 640 x 480
