// The program's entry and its loop: the list, the reader's choice, the
// viewer started on it, the list again.
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "plomvex/plomvex.h"
#include "vesa/modes.h"
#include "vesa/palette.h"
#include "vesa/pcx.h"
#include "vesa/romfont.h"
#include "vesa/sprite.h"
#include "viewer/limits.h"

namespace {

uint8_t menupointer[200];  // the viewer's pointer picture
uint8_t menuunder[200];    // the screen under it

enum Choice { kRead, kLeave };

// Scan codes of the keys the list acts on (the keypad's as the separate keys).
enum : uint8_t {
    kEsc = 0x01, kEnter = 0x1C, kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51,
};

void choose(int16_t& chosen, int16_t to) {
    if (to < 0) to = 0;
    if (to >= articlecount) to = static_cast<int16_t>(articlecount - 1);
    if (to == chosen) return;
    mouseoffVESA(menuunder);
    movechoice(chosen, to);
    mouseonVESA(menupointer, menuunder);
    chosen = to;
}

void followmouse(void) {
    mousestatus();
    if (oldmousex != mousexpos || oldmousey != mouseypos) showmouseVESA(menupointer, menuunder);
}

// Keys from the BIOS buffer, so that every press and every repeat of a
// held key moves the bar once; a click acts when the button is released
// over the title it went down on.
// Buttons count once they have been seen up: one still held from the
// viewer does nothing here.
Choice menuloop(int16_t& chosen) {
    bool armed = false;
    for (;;) {
        uint8_t key = static_cast<uint8_t>(getkeybuf() >> 8);
        followmouse();
        if (!mousetastleft && !mousetastright) armed = true;
        if (key == kEsc || (armed && mousetastright)) return kLeave;
        if (key == kEnter) return kRead;
        if (key == kUp) choose(chosen, static_cast<int16_t>(chosen - 1));
        if (key == kDown) choose(chosen, static_cast<int16_t>(chosen + 1));
        if (key == kPgUp) choose(chosen, static_cast<int16_t>(chosen - kListRows));
        if (key == kPgDn) choose(chosen, static_cast<int16_t>(chosen + kListRows));
        if (key == kHome) choose(chosen, 0);
        if (key == kEnd) choose(chosen, static_cast<int16_t>(articlecount - 1));
        int16_t hit = armed && mousetastleft ? articleat(mousexpos, mouseypos) : -1;
        if (hit >= 0) {
            choose(chosen, hit);
            while (mousetastleft) followmouse();
            if (mousetastright) return kLeave;
            if (articleat(mousexpos, mouseypos) == hit) return kRead;
        }
    }
}

}  // namespace

int main(int, char**) {
    readcontents();
    if (articlecount == 0) {
        pc_printf("Kritischer Fehler: Diese Ausgabe enth\x84lt keine Artikel.\n");
        return 1;
    }
    if (!coverok()) {
        pc_printf("Kritischer Fehler: Titelbild PLOMVEX.PCX ist besch\x84\x64igt.\n");
        return 1;
    }
    loadpcxsprt(kPointerPicture, menupointer, sizeof menupointer);
    getfont();
    int16_t chosen = 0;
    uint16_t px = 0, py = 0;   // where the pointer was when the list was left
    bool first = true;
    uint16_t startmode = 0;    // the mode the program was started in
    for (;;) {
        // Set up anew each time: the viewer has set and left the mode,
        // the palette, the window's bank and the mouse driver.
        initVESAgrph(640, 480);
        if (first) startmode = oldMode;
        first = false;
        blackscreen();
        drawlistscreen(chosen);
        fadein(pcxpal);
        mouseinitVESA(menupointer, menuunder, px, py);
        Choice c = menuloop(chosen);
        px = mousexpos, py = mouseypos;
        fadeout(pcxpal);
        if (c == kLeave) break;
        int status = pc_exec("TVIEWTM.EXE", articles[chosen].file);
        if (status != 0) {
            // The viewer's message (or ours) stays on the text screen until a key.
            if (status < 0) {
                screen(3);
                pc_printf("Kritischer Fehler: TVIEWTM.EXE kann nicht gestartet werden.\n");
            }
            pc_printf("Weiter mit einer beliebigen Taste ...");
            pc_getch();
        }
        if (chosen + 1 < articlecount) ++chosen;
    }
    setVBEMode(startmode);
    screen(3);
    return 0;
}
