// The mouse and its INT 33h driver. The host moves the mouse in the driver's
// coordinates; the driver keeps the position inside the ranges the program
// set and answers polls.
#pragma once
#include <cstdint>

#include "platform/pc.h"

namespace sim {

class MouseDriver {
public:
    // The host side.
    void move_to(int x, int y) { x_ = clamp(x, xmin_, xmax_); y_ = clamp(y, ymin_, ymax_); }
    void button(int which, bool down) {
        uint16_t bit = static_cast<uint16_t>(1u << which);
        buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
    }
    int x() const { return x_; }
    int y() const { return y_; }
    uint16_t buttons() const { return buttons_; }
    bool cursor_shown() const { return visible_ >= 0; }

    // INT 33h. `screen_w`/`screen_h` are the current mode's size, which a
    // reset uses for the default ranges.
    void interrupt(PcRegs& r, int screen_w, int screen_h);

private:
    static int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
    int x_ = 0, y_ = 0;
    int xmin_ = 0, xmax_ = 639, ymin_ = 0, ymax_ = 199;
    uint16_t buttons_ = 0;
    int visible_ = -1;  // the driver's cursor counter: shown when >= 0
};

}  // namespace sim
