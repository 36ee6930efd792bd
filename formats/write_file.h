// A file written whole or not at all: the bytes go into PATH.part beside it,
// which is renamed over PATH once every byte is on disk. A reader (or a
// printout-NNN search) never sees half a file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// False with the reason (strerror's words) in `err`; PATH.part is gone then.
bool write_file_whole(const std::string& path, const uint8_t* p, size_t n, std::string& err);

}  // namespace host
