/*
 * Both overloads share read_into, which opens in binary mode and assigns the whole stream to
 * `out`. Reaching end of file is not a failure; only failing to open or a bad stream is.
 */
#include "formats/read_file.h"

#include <fstream>
#include <iterator>

namespace host {

namespace {

template <typename Bytes>
bool read_into(const std::string& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

bool read_file(const std::string& path, std::vector<uint8_t>& out) { return read_into(path, out); }
bool read_file(const std::string& path, std::string& out) { return read_into(path, out); }

}  // namespace host
