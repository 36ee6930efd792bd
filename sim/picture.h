// What the monitor shows at one moment: the picture the machine hands its
// host, and what screenshots, pages and tests read. Needs nothing of the
// machine itself.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace sim {

struct Picture {
    bool text_mode = true;
    bool blanked = false;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;      // width * height palette indices
    std::array<uint8_t, 768> dac{};   // 6-bit components
};

}  // namespace sim
