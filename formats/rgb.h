// The DAC's colours as a screen shows them: each 6-bit component widened
// to 8 bits as (v << 2) | (v >> 4), so that 63 is full 255.
#pragma once
#include <array>
#include <cstdint>

namespace host {

struct Rgb {
    uint8_t r, g, b;
};

inline uint8_t widen6(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// Entry `i` of a DAC palette (256 entries of three 6-bit components).
inline Rgb dac_rgb(const uint8_t* dac, int i) {
    return {widen6(dac[3 * i]), widen6(dac[3 * i + 1]), widen6(dac[3 * i + 2])};
}

inline std::array<Rgb, 256> dac_palette_rgb(const std::array<uint8_t, 768>& dac) {
    std::array<Rgb, 256> out;
    for (int i = 0; i < 256; ++i) out[i] = dac_rgb(dac.data(), i);
    return out;
}

}  // namespace host
