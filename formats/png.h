// Screenshots: what the monitor shows, as an 8-bit indexed PNG whose
// palette is the DAC's, 6-bit components widened as (v << 2) | (v >> 4).
#pragma once
#include <string>

#include "sim/machine.h"

namespace host {

inline uint8_t widen6(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// False with a reason in `error` when the file cannot be written.
bool write_png(const std::string& path, const sim::Picture& pic, std::string& error);

}  // namespace host
