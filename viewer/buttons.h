// The three buttons below the text, as the mouse clicks that press them:
// the pointer's spot within x0..x1, y0..y1 (both ends included). The
// pictures, the checks and the tests place their buttons by these.
#pragma once
#include "platform/pc.h"

struct ButtonArea {
    const char* name;
    int16_t x0, y0, x1, y1;
};

constexpr ButtonArea kPrintButton = {"print", 13, 420, 135, 456};
constexpr ButtonArea kBackButton = {"page back", 465, 402, 524, 477};
constexpr ButtonArea kForwardButton = {"page forward", 563, 402, 622, 477};
constexpr ButtonArea kButtons[3] = {kPrintButton, kBackButton, kForwardButton};

// Whether the spot (x, y) lies on the button.
constexpr bool holds(const ButtonArea& b, int x, int y) { return b.x0 <= x && x <= b.x1 && b.y0 <= y && y <= b.y1; }
