// Where the window puts the picture: whole multiples in a window; in
// fullscreen the screen's height at 4:3, sharp up to a whole multiple and
// smoothed down from there; and the scale a reader may force.
#include <gtest/gtest.h>

#include <string>

#include "host/common/scaling.h"

namespace {

TEST(ScalingFitPicture, WholeInAWindowFillingInFullscreen) {
    struct Case {
        const char* what;
        int out_w, out_h;
        bool full;
        host::Fit want;
    };
    // Traced: a 1000 × 700 window holds only 1x, centred at ((1000−640)/2, (700−480)/2) = (180,
    // 110). In fullscreen the target is the largest 4:3 area. Its height over 480 is rounded up to
    // the whole multiple: 768/480 = 1.6 gives 2, and 1080/480 = 2.25 gives 3. `smooth` is set when
    // the area is not exactly that multiple. On 1280 × 1024 the 4:3 area is 1280 × 960, exactly
    // 2x, centred with y = 32.
    const Case cases[] = {
        {"window at 1x", 640, 480, false, {0, 0, 640, 480, 1, false}},
        {"window with room for 1x only", 1000, 700, false, {180, 110, 640, 480, 1, false}},
        {"window at 2x", 1300, 1000, false, {10, 20, 1280, 960, 2, false}},
        {"fullscreen 1366 x 768: 2x, smoothed to 1024 x 768", 1366, 768, true, {171, 0, 1024, 768, 2, true}},
        {"fullscreen 1920 x 1080: 3x, smoothed to 1440 x 1080", 1920, 1080, true, {240, 0, 1440, 1080, 3, true}},
        {"fullscreen 1280 x 1024: 2x fills the width", 1280, 1024, true, {0, 32, 1280, 960, 2, false}},
        {"fullscreen 2560 x 1440: 3x fills the height", 2560, 1440, true, {320, 0, 1920, 1440, 3, false}},
        {"fullscreen 800 x 600: 1x, then smoothed up", 800, 600, true, {0, 0, 800, 600, 2, true}},
        {"window 1280 x 720: 1x", 1280, 720, false,
         {320, 120, 640, 480, 1, false}},
    };
    for (const Case& c : cases) {
        // The picture is always 640 × 480 here; only the output size and the fullscreen flag vary.
        host::Fit f = host::fit_picture(c.out_w, c.out_h, 640, 480, c.full);
        EXPECT_EQ(f.x, c.want.x) << c.what;
        EXPECT_EQ(f.y, c.want.y) << c.what;
        EXPECT_EQ(f.w, c.want.w) << c.what;
        EXPECT_EQ(f.h, c.want.h) << c.what;
        EXPECT_EQ(f.whole, c.want.whole) << c.what;
        EXPECT_EQ(f.smooth, c.want.smooth) << c.what;
    }
}

TEST(ScalingFitPicture, PositionsMapBothWays) {
    // This fit has a non-whole scale of 1.6 and a 171-pixel band at the left, the hardest case for
    // an exact round trip.
    host::Fit f = host::fit_picture(1366, 768, 640, 480, true);
    for (int px : {0, 1, 320, 631, 639})
        for (int py : {0, 240, 479}) {
            double ox, oy;
            host::picture_to_output(f, 640, 480, px, py, ox, oy);
            int x, y;
            EXPECT_TRUE(host::output_to_picture(f, 640, 480, static_cast<int>(ox), static_cast<int>(oy), x, y));
            EXPECT_EQ(x, px);
            EXPECT_EQ(y, py);
        }
    int x, y;
    // A point in the band is reported as outside but still clamped. x becomes 0, and y = 700 / 1.6
    // = 437.5 is truncated to 437.
    EXPECT_FALSE(host::output_to_picture(f, 640, 480, 100, 700, x, y));  // the black band at the left
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 437);
}

TEST(ScalingWindowScale, ForcedScalesAreCheckedAndFitted) {
    struct Case {
        const char* env;  // nullptr: unset
        int usable_w, usable_h;
        bool ok;
        int scale;
        const char* says;  // part of the message, "" for none
    };
    // Unset, the largest whole scale whose 480 × scale fits is chosen: 1050 usable rows allow 2x
    // (960) but not 3x (1440). A forced scale that is too large still succeeds but falls back to
    // the largest that fits, with a message. So "4" on 1400 rows gives 2. Zero, negative,
    // fractional, empty, non-numeric or overflowing values fail.
    const Case cases[] = {
        {nullptr, 1920, 1050, true, 2, ""},
        {nullptr, 1366, 740, true, 1, ""},
        {"3", 1920, 1450, true, 3, ""},
        {"5", 1366, 740, true, 1, "TVIEWTM_SCALE=5 does not fit the display; the window is 1x"},
        {"4", 2560, 1400, true, 2, "does not fit"},
        {"0", 1920, 1050, false, 0, "TVIEWTM_SCALE='0' is not a positive whole number"},
        {"-2", 1920, 1050, false, 0, "TVIEWTM_SCALE='-2'"},
        {"two", 1920, 1050, false, 0, "TVIEWTM_SCALE='two'"},
        {"1.5", 1920, 1050, false, 0, "TVIEWTM_SCALE='1.5'"},
        {"", 1920, 1050, false, 0, "TVIEWTM_SCALE=''"},
        {"99999999999", 1920, 1050, false, 0, "TVIEWTM_SCALE='99999999999'"},
    };
    for (const Case& c : cases) {
        int scale = 0;
        std::string msg;
        bool ok = host::window_scale(c.env, 640, 480, c.usable_w, c.usable_h, scale, msg);
        const char* env = c.env ? c.env : "(unset)";
        EXPECT_EQ(ok, c.ok) << env;
        // The scale is only meaningful when the call succeeded.
        if (ok) {
            EXPECT_EQ(scale, c.scale) << env;
        }
        // An empty expected fragment means no message at all may be produced.
        if (*c.says) {
            EXPECT_NE(msg.find(c.says), std::string::npos) << env << ": " << msg;
        } else {
            EXPECT_EQ(msg, "") << env;
        }
    }
}

}  // namespace
