#include "formats/pcx_write.h"

#include <cstdio>

namespace pcx {

std::vector<uint8_t> encode(const Image& img) {
    std::vector<uint8_t> out(128, 0);
    auto put16 = [&](int off, int v) {
        out[off] = static_cast<uint8_t>(v);
        out[off + 1] = static_cast<uint8_t>(v >> 8);
    };
    out[0] = 0x0A;  // ZSoft
    out[1] = 5;     // version 3.0, with palette
    out[2] = 1;     // run-length encoding
    out[3] = 8;     // bits per pixel
    put16(8, img.width - 1);
    put16(10, img.height - 1);
    put16(12, 72);
    put16(14, 72);
    out[65] = 1;    // planes
    put16(66, img.width);
    put16(68, 1);   // colour palette
    // Runs never cross a row; a value of C0h or more is always a run.
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* row = &img.pixels[static_cast<size_t>(y) * img.width];
        for (int x = 0; x < img.width;) {
            uint8_t v = row[x];
            int n = 1;
            while (x + n < img.width && row[x + n] == v && n < 63) ++n;
            if (n > 1 || v >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | n));
            out.push_back(v);
            x += n;
        }
    }
    out.push_back(0x0C);
    for (int i = 0; i < 768; ++i) out.push_back(i < static_cast<int>(img.palette.size()) ? img.palette[i] : 0);
    return out;
}

bool write_file(const std::string& path, const Image& img) {
    std::vector<uint8_t> bytes = encode(img);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace pcx
