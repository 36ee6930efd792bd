// What a VESA card offers: the description a test can vary.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct CardMode {
    uint16_t number;
    uint16_t attributes = 0x001B;  // supported, BIOS output, colour, graphics
    uint8_t memory_model = 4;      // 4 = packed pixel, 3 = planar
    uint8_t bits_per_pixel = 8;
    uint8_t planes = 1;
    uint16_t xres = 640, yres = 480;
    uint16_t bytes_per_line = 640;
    uint16_t granularity_kb = 64;
    uint16_t window_kb = 64;
};

struct Card {
    bool vbe = true;
    uint16_t version = 0x0200;
    std::string oem = "tviewtm emulated SVGA";
    std::vector<CardMode> modes;
    uint32_t memory_bytes = 1u << 20;

    // A card like the common S3 boards: 640 x 400 and 640 x 480 at 8 bits,
    // an 800 x 600 planar mode, then the larger 8-bit modes.
    static Card standard() {
        Card c;
        c.modes = {
            {0x100, 0x1B, 4, 8, 1, 640, 400, 640},
            {0x101, 0x1B, 4, 8, 1, 640, 480, 640},
            {0x102, 0x1F, 3, 4, 4, 800, 600, 100},
            {0x103, 0x1B, 4, 8, 1, 800, 600, 800},
            {0x105, 0x1B, 4, 8, 1, 1024, 768, 1024},
        };
        return c;
    }
};

}  // namespace sim
