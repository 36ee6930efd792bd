// The video BIOS's fonts in code page 437 order, generated at build time
// from Debian's console fonts (see tools/mkfontrom.cpp).
#pragma once
#include <cstdint>

namespace sim {
extern const uint8_t kRomFont16[256 * 16];
extern const uint8_t kRomFont14[256 * 14];
extern const uint8_t kRomFont8[256 * 8];  // codes 0..127, then 128..255
}  // namespace sim
