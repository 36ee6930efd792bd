/*
 * Places the picture on the output and converts positions between output and picture. fit_picture
 * makes a Fit, and both converters read that same Fit, so they agree with the screen only when
 * given the Fit for the current output size. window_scale picks the window's whole-number scale on
 * its own, from the environment value.
 */
#include "host/common/scaling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace host {

Fit fit_picture(int out_w, int out_h, int pic_w, int pic_h, bool fullscreen) {
    Fit f;
    if (pic_w <= 0 || pic_h <= 0 || out_w <= 0 || out_h <= 0) return f;
    // The multiple is at least 1, so a picture larger than the output overflows it and x goes
    // negative. For example, 1920x1080 with a 640x400 picture gives min(3,2)=2: 1280x800 at
    // (320,140).
    int whole = std::max(1, std::min(out_w / pic_w, out_h / pic_h));
    f.whole = whole;
    f.w = pic_w * whole;
    f.h = pic_h * whole;
    if (fullscreen) {
        // Fullscreen fills the height at the picture's shape, or the width when that would be too
        // wide. For 1920x1080 with 640x400 this gives 1728x1080. Neither side matches 1280x800, so
        // whole becomes ceil(1080/400)=3, and the sharp 1920x1200 picture is smoothed down.
        int th = out_h, tw = static_cast<int>(static_cast<long long>(out_h) * pic_w / pic_h);
        if (tw > out_w) tw = out_w, th = static_cast<int>(static_cast<long long>(out_w) * pic_h / pic_w);
        if (th != f.h && tw != f.w) {
            f.whole = (th + pic_h - 1) / pic_h;
            f.w = tw, f.h = th;
            f.smooth = true;
        }
    }
    f.x = (out_w - f.w) / 2;
    f.y = (out_h - f.h) / 2;
    return f;
}

bool window_scale(const char* env, int pic_w, int pic_h, int usable_w, int usable_h, int& scale,
                  std::string& message) {
    message.clear();
    auto fits = [&](int s) { return usable_w <= 0 || (usable_w >= s * pic_w && usable_h >= s * pic_h); };
    if (!env) {
        scale = fits(2) ? 2 : 1;
        if (usable_w <= 0) scale = 1;
        return true;
    }
    std::string s = env;
    // Allowing at most four digits keeps atoi from overflowing; "", "0", "-2" and "2x" are all
    // rejected.
    bool digits = !s.empty() && s.size() <= 4 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    int v = digits ? std::atoi(s.c_str()) : 0;
    if (v < 1) {
        message = "TVIEWTM_SCALE='" + s + "' is not a positive whole number";
        return false;
    }
    scale = v;
    while (scale > 1 && !fits(scale)) --scale;
    if (scale != v)
        message = "TVIEWTM_SCALE=" + s + " does not fit the display; the window is " + std::to_string(scale) + "x";
    return true;
}

bool output_to_picture(const Fit& f, int pic_w, int pic_h, double ox, double oy, int& px, int& py) {
    if (f.w <= 0 || f.h <= 0) {
        px = py = 0;
        return false;
    }
    // floor, rather than truncation toward zero, maps a point just left of or above the picture to
    // -1, so it counts as outside.
    int x = static_cast<int>(std::floor((ox - f.x) * pic_w / f.w));
    int y = static_cast<int>(std::floor((oy - f.y) * pic_h / f.h));
    bool inside = x >= 0 && y >= 0 && x < pic_w && y < pic_h;
    px = std::clamp(x, 0, pic_w - 1);
    py = std::clamp(y, 0, pic_h - 1);
    return inside;
}

void picture_to_output(const Fit& f, int pic_w, int pic_h, int px, int py, double& ox, double& oy) {
    ox = f.x + (px + 0.5) * f.w / pic_w;
    oy = f.y + (py + 0.5) * f.h / pic_h;
}

}  // namespace host
