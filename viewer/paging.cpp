// Paging by keys and by the two arrow buttons below the text.
#include "devices/mouse.h"
#include "vesa/banked.h"
#include "vesa/palette.h"
#include "vesa/sprite.h"
#include "viewer/buttons.h"
#include "viewer/viewer.h"

namespace {

bool in_button(const ButtonArea& b) { return mousetastleft != 0 && holds(b, mousexpos, mouseypos); }

void redraw(uint16_t k) {
    screenoff();
    for (int16_t y = 0; y <= 400; ++y) dellineVESA(y);
    drawpage(k);
    screenon();
}

// The redraw wiped the part of the pointer above row 401; below it, the
// pointer's own pixels are still on the screen, so those rows of saveunder
// keep what they held.
void resave_under_pointer(void) {
    uint8_t keep[200];
    for (int i = 0; i < 200; ++i) keep[i] = saveunder[i];
    getpointersprt(saveunder, static_cast<int16_t>(mousexpos), static_cast<int16_t>(mouseypos));
    for (int r = 0; r < 20; ++r)
        if (mouseypos + r > 400)
            for (int c = 0; c < 10; ++c) saveunder[r * 10 + c] = keep[r * 10 + c];
}

}  // namespace

bool pageforwardtest(uint8_t key) {
    return key == 0x50 || key == 0x51 || in_button(kForwardButton);
}

bool pagebacktest(uint8_t key) {
    return key == 0x48 || key == 0x49 || in_button(kBackButton);
}

void pagecommand(bool forward) {
    for (uint8_t v = 0; v <= 42; v = static_cast<uint8_t>(v + 6)) {
        waitretrace();
        setpal(2, v, static_cast<uint8_t>(42 - v), 0);
        mousestatus();
        showmouseVESA(pointerimg, saveunder);
    }
    waitrelease();

    bool redrawn = false;
    if (forward && static_cast<int32_t>(pagetop) + (kPageLines - 1) <= lastline) {
        redraw(static_cast<uint16_t>(pageend + 1));
        pagetop = static_cast<uint16_t>(pagetop + kPageLines);
        pageend = static_cast<uint16_t>(pageend + kPageLines);
        redrawn = true;
    } else if (!forward && pagetop != 0) {
        redraw(static_cast<uint16_t>(pagetop - kPageLines));
        pagetop = static_cast<uint16_t>(pagetop - kPageLines);
        pageend = static_cast<uint16_t>(pageend - kPageLines);
        redrawn = true;
    }
    if (redrawn && mouseypos <= 400) resave_under_pointer();
    mousestatus();
    showmouseVESA(pointerimg, saveunder);
}
