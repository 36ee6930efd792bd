// Virtual time of the emulated PC, in microseconds since power-on.
#pragma once
#include <cstdint>

namespace sim {

struct Clock {
    uint64_t now = 0;
};

// What one access costs the program in virtual time. An ISA port access takes
// about a microsecond on a real AT; a BIOS or driver call a few.
constexpr uint64_t kPortCost = 1;
constexpr uint64_t kIntCost = 3;

}  // namespace sim
