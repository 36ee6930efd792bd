#include "host/common/screen_text.h"

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "formats/cp437.h"
#include "sim/font_rom.h"

namespace host {
namespace {

constexpr int kCols = 80, kRows = 25, kW = 8, kH = 16;
using Bitmap = std::array<uint8_t, kH>;

// The font's glyphs by their bitmaps; of glyphs drawn alike (blanks, a few
// lines), the printable one is kept.
const std::map<Bitmap, uint8_t>& glyphs() {
    static const std::map<Bitmap, uint8_t> table = [] {
        std::map<Bitmap, uint8_t> t;
        auto add = [&t](int c) {
            Bitmap b;
            for (int r = 0; r < kH; ++r) b[r] = sim::kRomFont16[c * kH + r];
            t.emplace(b, static_cast<uint8_t>(c));
        };
        for (int c = 0x20; c < 0x7F; ++c) add(c);
        for (int c = 0x80; c < 0xFF; ++c) add(c);
        for (int c = 0x01; c < 0x20; ++c) add(c);
        add(0x7F), add(0x00), add(0xFF);
        return t;
    }();
    return table;
}

}  // namespace

std::string screen_text(const sim::Picture& p) {
    if (p.text_mode || p.width < kCols * kW || p.height < kRows * kH) return {};
    // Each palette entry as the colour it shows.
    uint32_t colour[256];
    for (int i = 0; i < 256; ++i) colour[i] = p.dac[3 * i] << 12 | p.dac[3 * i + 1] << 6 | p.dac[3 * i + 2];
    auto at = [&](int x, int y) { return colour[p.pixels[static_cast<size_t>(y) * p.width + x]]; };
    std::unordered_map<uint32_t, int> count;
    for (int y = 0; y < kRows * kH; ++y)
        for (int x = 0; x < kCols * kW; ++x) ++count[at(x, y)];
    uint32_t ground = 0;
    int most = -1;
    for (const auto& [c, n] : count)
        if (n > most || (n == most && c < ground)) ground = c, most = n;

    // A flat text area (the ground at least half of it): a cell all of
    // another colour is a full block; over a busy picture, a space.
    const bool flat = 2 * static_cast<long>(most) >= static_cast<long>(kCols) * kW * kRows * kH;
    const auto& table = glyphs();
    const uint8_t blank = table.at(Bitmap{});
    std::string out, line;
    int empty_rows = 0;
    for (int row = 0; row < kRows; ++row) {
        line.clear();
        size_t kept = 0;  // the line's length up to its last non-space
        int cells[kCols];
        uint32_t whole[kCols];  // the colour of a cell of one colour
        uint32_t papers[kCols];  // colours other than the ground that glyphs lie on
        int npapers = 0;
        for (int col = 0; col < kCols; ++col) {
            int x0 = col * kW, y0 = row * kH;
            uint32_t seen[kW * kH];
            int kinds = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    uint32_t c = at(x0 + x, y0 + y);
                    int k = 0;
                    while (k < kinds && seen[k] != c) ++k;
                    if (k == kinds) seen[kinds++] = c;
                }
            int best = -1, best_ink = 0, best_k = -1;
            bool best_on_ground = true;
            for (int k = 0; k < kinds && kinds > 1; ++k) {
                Bitmap b{};
                int ink = 0;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        if (at(x0 + x, y0 + y) == seen[k]) b[y] |= static_cast<uint8_t>(0x80 >> x), ++ink;
                auto g = table.find(b);
                if (g == table.end() || g->second == blank) continue;
                bool on_ground = seen[k] == ground;
                if (best < 0 || (best_on_ground && !on_ground) || (best_on_ground == on_ground && ink < best_ink))
                    best = g->second, best_ink = ink, best_on_ground = on_ground, best_k = k;
            }
            if (best >= 0 && kinds == 2 && seen[1 - best_k] != ground) papers[npapers++] = seen[1 - best_k];
            cells[col] = best;
            whole[col] = kinds == 1 ? seen[0] : ground;
        }
        for (int col = 0; col < kCols; ++col) {
            int best = cells[col];
            bool paper = false;
            for (int k = 0; k < npapers && !paper; ++k) paper = papers[k] == whole[col];
            if (flat && whole[col] != ground && !paper) best = 0xDB;
            append_utf8(line, best < 0 ? U' ' : kCp437[best]);
            if (best >= 0 && best != ' ') kept = line.size();
        }
        line.resize(kept);
        if (line.empty()) {
            ++empty_rows;
            continue;
        }
        out.append(static_cast<size_t>(empty_rows), '\n');
        empty_rows = 0;
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace host
