// The viewer's frame: start-up, the polling loop, shutdown, and reading the
// text into the line table.
#include "viewer/viewer.h"

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "vesa/modes.h"
#include "vesa/palette.h"
#include "vesa/pcx.h"
#include "vesa/romfont.h"
#include "vesa/sprite.h"

uint8_t textlines[kMaxLines][kLineBytes];
int16_t lastline;
uint16_t pagetop, pageend;
uint8_t pointerimg[200];
uint8_t saveunder[200];

// A line longer than the 90 bytes a slot holds goes on in the next slot, so
// no text is lost. Only a line feed makes a line: bytes after the last one
// may have filled slots of their own, but lastline stops before them. Once
// all 600 slots are full, reading stops (a text that never ends, such as a
// device, is read no further); a line still unfinished there has met no
// line feed and does not count.
void readtext(PcFile* f) {
    uint16_t index = 0;  // slot receiving the next byte
    uint16_t lines = 0;  // slots of the lines ended by a line feed
    uint8_t column = 0;
    while (index < kMaxLines) {
        int c = pc_fgetc(f);
        if (c == PC_EOF) break;
        if (c == '\n') {
            textlines[index][column] = 0;
            lines = ++index;
            column = 0;
            continue;
        }
        if (column == kLineBytes - 1) {
            textlines[index][column] = 0;
            if (++index == kMaxLines) break;
            column = 0;
        }
        textlines[index][column++] = static_cast<uint8_t>(c);
    }
    lastline = static_cast<int16_t>(lines - 1);
}

void waitrelease(void) {
    while (mousetastleft != 0) {
        mousestatus();
        showmouseVESA(pointerimg, saveunder);
    }
    while (readkey() != 0) {
    }
    delkeybuf();
    setpal(2, 63, 42, 0);
}

void tviewtm(const char* name) {
    uint8_t quitflag = 0;

    PcFile* text = pc_fopen(name, "r");                 // S1
    if (!text) {
        screen(3);
        pc_printf("Kritischer Fehler: Textdatei nicht gefunden.\n");
        pc_exit(1);
    }
    // A short pointer file leaves the rest of the image as it was: blank, as
    // in a freshly started program, not the last run's pointer.
    for (uint8_t& b : pointerimg) b = 0;
    loadpcxsprt(kPointerPicture, pointerimg, sizeof pointerimg);  // S2
    getfont();                                          // S3
    initVESAgrph(640, 480);                             // S4
    blackscreen();                                      // S5
    loadpcxVESA(kScreenPicture, 2, 0, 0);               // S6
    readtext(text);                                     // S7
    drawpage(0);                                        // S8
    fadein(pcxpal);                                     // S9
    pagetop = 0;                                        // S10
    pageend = kPageLines - 1;
    mouseinitVESA(pointerimg, saveunder, 0, 0);

    while (!quitflag) {
        uint8_t key = readkey();                        // L1
        if (key != 0) delkeybuf();
        mousestatus();                                  // L2
        if (oldmousex != mousexpos || oldmousey != mouseypos) showmouseVESA(pointerimg, saveunder);
        if (printtest(key)) printout();                 // L3
        if (key == 0x01 || mousetastright == 1) quitflag = 1;  // L4
        if (pageforwardtest(key)) pagecommand(true);    // L5
        if (pagebacktest(key)) pagecommand(false);      // L6
    }

    fadeout(pcxpal);                                    // E1
    pc_fclose(text);                                    // E2
    setVBEMode(oldMode);                                // E3
    screen(3);                                          // E4
}
