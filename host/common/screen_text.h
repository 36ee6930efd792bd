// The screen's text read back from the picture, as the reader sees it: the
// ROM font's 8 x 16 glyphs in the 80 x 25 cells of the text area.
#pragma once
#include <string>

#include "sim/machine.h"

namespace host {

// One line per text row as UTF-8, each ended by a line feed, spaces at the
// ends of lines and empty rows at the end dropped. A cell reads as the glyph
// whose ink is exactly the pixels of one of its colours (two palette entries
// with the same colour are one colour). Where two colours both form glyphs
// (a glyph and its inverse), the ink is the one that is not the text area's
// commonest colour (its ground), else the one with fewer pixels. A cell all
// of one colour other than the ground is a full block when the ground covers
// at least half the text area, else (over a busy picture) a space, as is a
// cell where no colour forms a glyph. A cell all of a colour on which
// glyphs of its row lie (a bar behind a chosen line) is a space. Empty for a
// text mode.
std::string screen_text(const sim::Picture& p);

}  // namespace host
