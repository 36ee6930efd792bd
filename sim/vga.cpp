/*
 * Builds the default palette through set(), so each component is masked to six bits, and finally
 * rewinds both DAC cursors.
 */
#include "sim/vga.h"

namespace sim {

void Dac::load_default() {
    static const uint8_t ega[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) set(i, ega[i][0], ega[i][1], ega[i][2]);
    for (int i = 0; i < 16; ++i) {
        uint8_t v = static_cast<uint8_t>(i * 63 / 15);
        set(16 + i, v, v, v);
    }
    // A hue ramp at three brightness levels fills 32..247.
    for (int i = 32; i < 248; ++i) {
        // Entries 32..247 give k 0..215: three brightness levels of 72 hues, each in six segments
        // of 12. For i = 122: k = 90, level 1, top 42, low 14, seg 1, f = 6 * 28 / 12 = 14, giving
        // (28, 42, 14).
        int k = i - 32, level = k / 72, h = k % 72;
        int top = 63 - level * 21, low = top / 3;
        int seg = h / 12, f = (h % 12) * (top - low) / 12;
        int r = low, g = low, b = low;
        switch (seg) {
            case 0: r = top; g = low + f; break;
            case 1: g = top; r = top - f; break;
            case 2: g = top; b = low + f; break;
            case 3: b = top; g = top - f; break;
            case 4: b = top; r = low + f; break;
            default: r = top; b = top - f; break;
        }
        set(static_cast<uint8_t>(i), static_cast<uint8_t>(r), static_cast<uint8_t>(g),
            static_cast<uint8_t>(b));
    }
    for (int i = 248; i < 256; ++i) set(static_cast<uint8_t>(i), 0, 0, 0);
    // A later 3C9h access then starts at entry 0, red component.
    windex_ = rindex_ = wsub_ = rsub_ = 0;
}

}  // namespace sim
