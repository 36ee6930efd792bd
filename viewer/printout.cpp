// The printout: a box asking for the reader's comments, the whole text
// without its markup, a form feed.
#include "devices/mouse.h"
#include "devices/printer.h"
#include "vesa/palette.h"
#include "viewer/buttons.h"
#include "viewer/issuebox.h"
#include "viewer/viewer.h"

namespace {

// Code page 437: DA C4 BF box corners and edges, B3 sides, 94 is o-umlaut.
#define LINE76 \
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4" \
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4" \
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4" \
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"

// The top and bottom rows are a corner, 76 edge bytes and a corner; the four rows between are
// replaced when the issue has a name.
const char* const kBox[6] = {
    "\xDA" LINE76 "\xBF",
    "\xB3" "Dieser  Text stammt aus WUMa-PaXuLoM #6. Bitte schreibe deinen Kommentar  zu" "\xB3",
    "\xB3" "diesem  Text auf ein Blatt Papier. Wenn du mit allen Artikeln  fertig  bist," "\xB3",
    "\xB3" "schicke uns deine Kommentare. Wir ben\x94tigen unbedingt Feedback, sonst wissen" "\xB3",
    "\xB3" "wir nicht, was unsere Leser interessiert und was wir schreiben sollen!      " "\xB3",
    "\xC0" LINE76 "\xD9",
};

bool is_code(uint8_t c) { return c == '^' || c == 0xF8; }

// LF then CR, the order kBoxBytes counts as each line's ending.
void newline(void) {
    prnchar(0x0A);
    prnchar(0x0D);
}

}  // namespace

bool printtest(uint8_t key) {
    return key == 0x19 || key == 0x20 ||
           (mousetastleft != 0 && holds(kPrintButton, mousexpos, mouseypos));
}

// Strips markup by the same rules as tvtexttm, but with no 80-column limit: colour codes and
// raw-mode switches are dropped, and every other byte goes to the printer.
void prnwumastr(const uint8_t* line) {
    uint8_t pos = 0;
    bool raw = false;
    while (line[pos] != 0) {
        uint8_t c = line[pos];
        if (is_code(c) && line[pos + 1] == '0' && (line[pos + 2] == '0' || line[pos + 2] == '1')) {
            raw = line[pos + 2] == '1';
            pos = static_cast<uint8_t>(pos + 3);
        } else if (is_code(c) && !raw) {
            if (line[pos + 1] == 0) break;  // a code at the end has no colour byte
            pos = static_cast<uint8_t>(pos + 2);
        } else {
            prnchar(c);
            ++pos;
        }
    }
}

void printout(void) {
    for (uint8_t v = 0; v <= 42; v = static_cast<uint8_t>(v + 6)) {
        setpal(2, v, static_cast<uint8_t>(42 - v), 0);
        waitretrace();
    }
    waitrelease();

    // The name is copied and forced to end in a NUL, so issueboxlines always gets a terminated
    // string.
    uint8_t name[kIssueNameBytes], lines[4][kBoxTextBytes];
    for (int i = 0; i < kIssueNameBytes; ++i) name[i] = issuefield.name[i];
    name[kIssueNameBytes - 1] = 0;
    // An empty name, or issueboxlines returning false, leaves the fixed kBox text in place.
    const bool named = name[0] != 0 && issueboxlines(name, lines);
    for (int i = 0; i < 6; ++i) {
        if (named && i >= 1 && i <= 4) {
            prnchar(0xB3);
            for (int k = 0; k < kBoxTextBytes; ++k) prnchar(lines[i - 1][k]);
            prnchar(0xB3);
        } else {
            prnstring(kBox[i]);
        }
        newline();
    }
    // The blank line that closes the header.
    newline();
    // When the text had no line feed, lastline is -1 and no line is printed.
    for (int16_t i = 0; i <= lastline; ++i) {
        prnwumastr(textlines[i]);
        newline();
    }
    // A form feed ejects the sheet.
    prnchar(0x0C);
}
