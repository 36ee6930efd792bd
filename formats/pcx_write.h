// Writes 8-bit, one-plane, run-length PCX pictures with a 256-colour
// palette: the picture files of the viewer and the test fixtures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pcx {

struct Image {
    int width = 0, height = 0;           // width must be even
    std::vector<uint8_t> pixels;         // width * height palette indices
    std::vector<uint8_t> palette;        // 768 bytes, 8-bit components
};

// The whole file: 128-byte header, encoded rows, 0Ch, palette.
std::vector<uint8_t> encode(const Image& img);
bool write_file(const std::string& path, const Image& img);

}  // namespace pcx
