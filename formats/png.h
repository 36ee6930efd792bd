// Screenshots: what the monitor shows, as an 8-bit indexed PNG whose
// palette is the DAC's (formats/rgb.h).
#pragma once
#include <string>

#include "formats/rgb.h"
#include "sim/picture.h"

namespace host {

// False with a reason in `error` when the file cannot be written.
bool write_png(const std::string& path, const sim::Picture& pic, std::string& error);

}  // namespace host
