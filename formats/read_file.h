// A file read whole, its bytes as they are on disk.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// False when `path` cannot be opened or reading it fails; `out` holds what
// was read then.
bool read_file(const std::string& path, std::vector<uint8_t>& out);
bool read_file(const std::string& path, std::string& out);

}  // namespace host
