/*
 * Answers the program's INT 33h calls on the mouse state that the host moves: AX picks the
 * function, results go back in registers, and every position change goes through move_to so it
 * stays inside the current ranges.
 */
#include "sim/mouse.h"

namespace sim {

void MouseDriver::interrupt(PcRegs& r, int screen_w, int screen_h) {
    // Reads CX and DX as signed and puts them in order, so a range given as (300, 10) becomes
    // 10..300.
    auto range = [](PcRegs& rr, int& lo, int& hi) {
        int a = static_cast<int16_t>(rr.cx), b = static_cast<int16_t>(rr.dx);
        lo = a < b ? a : b;
        hi = a < b ? b : a;
    };
    switch (r.ax) {
        case 0x0000:  // reset: installed, two buttons, cursor hidden, centred
            xmin_ = 0; xmax_ = screen_w - 1; ymin_ = 0; ymax_ = screen_h - 1;
            visible_ = -1;
            move_to(screen_w / 2, screen_h / 2);
            r.ax = 0xFFFF;
            r.bx = 2;
            break;
        case 0x0001: if (visible_ < 0) ++visible_; break;
        case 0x0002: --visible_; break;
        case 0x0003:
            r.bx = buttons_;
            r.cx = static_cast<uint16_t>(x_);
            r.dx = static_cast<uint16_t>(y_);
            break;
        case 0x0004: move_to(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)); break;
        case 0x0007: range(r, xmin_, xmax_); move_to(x_, y_); break;
        case 0x0008: range(r, ymin_, ymax_); move_to(x_, y_); break;
        default: break;
    }
}

}  // namespace sim
