// Where the picture goes on the host's screen, and at what scale.
#pragma once
#include <string>

namespace host {

// The picture's place on an output of out_w x out_h pixels. In a window
// it is the largest whole multiple that fits. In fullscreen it fills the
// height (or, on a screen narrower than the picture's shape, the width):
// drawn sharp at `whole` times, then smoothed down to w x h when that
// multiple does not already fill it.
struct Fit {
    int x = 0, y = 0, w = 0, h = 0;  // on the output
    int whole = 1;                   // nearest-neighbour multiple
    bool smooth = false;             // whole-multiple picture scaled down to w x h
};
Fit fit_picture(int out_w, int out_h, int pic_w, int pic_h, bool fullscreen);

// The window's scale from TVIEWTM_SCALE (`env`, may be null) and the room
// on the display (usable_w x usable_h; 0 when unknown): 2 where there is
// room, else 1; a forced scale too large for the display is reduced to what
// fits, with a note. False, with an error naming the variable, when `env`
// is not a positive whole number.
bool window_scale(const char* env, int pic_w, int pic_h, int usable_w, int usable_h, int& scale,
                  std::string& message);

// Maps an output position to the picture; false when it lies outside.
// The result is clamped into the picture either way.
bool output_to_picture(const Fit& f, int pic_w, int pic_h, double ox, double oy, int& px, int& py);
// The output position of the middle of picture pixel (px, py).
void picture_to_output(const Fit& f, int pic_w, int pic_h, int px, int py, double& ox, double& oy);

}  // namespace host
