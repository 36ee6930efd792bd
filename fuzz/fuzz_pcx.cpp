// Arbitrary picture files. The first input byte picks the palette type and
// the position; the rest is the file. The screen, the palette and a sprite
// buffer inside guard bytes are compared with a plain decoder.
#include <cstring>

#include "fuzz/common.h"
#include "vesa/modes.h"
#include "vesa/pcx.h"

namespace {

constexpr uint32_t kMaxPixels = 1u << 14;
const int16_t kPlaces[8] = {0, 17, 320, 639, 32760, -1, -700, -32768};

// The file as the program reads it: FFh for every byte past its end.
struct Reader {
    const uint8_t* d;
    size_t n, i;
    uint8_t next() { return i < n ? d[i++] : 0xFF; }
};

struct Dims {
    uint32_t w, h;  // last column and row
    uint32_t count;  // pixels, modulo 2^32 like the program's
};

Dims header(Reader& r) {
    for (int i = 0; i < 4; ++i) r.next();
    uint16_t v[4];
    for (auto& x : v) {
        uint8_t lo = r.next();
        x = static_cast<uint16_t>(lo | r.next() << 8);
    }
    for (int i = 0; i < 116; ++i) r.next();
    Dims d;
    d.w = static_cast<uint16_t>(v[2] - v[0]);
    d.h = static_cast<uint16_t>(v[3] - v[1]);
    d.count = (d.w + 1) * (d.h + 1);
    return d;
}

// Runs decoded while fewer than `stop` pixels are out; a run is always
// finished, as in the program.
template <class Put>
void decode(Reader& r, uint32_t stop, Put put) {
    uint32_t n = 0;
    do {
        uint8_t b = r.next(), v = b, times = 1;
        if ((b & 0xC0) == 0xC0) {
            // The program tests for the end between a run byte and its
            // value; a run of 0 is followed by a code, not a value.
            times = b & 0x3F;
            if (times == 0) continue;
            if (n >= stop) break;
            v = r.next();
        }
        for (uint8_t k = 0; k < times; ++k) put(n++, v);
    } while (n < stop);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t sel = data[0];
    uint8_t paltype = (sel & 3) == 3 ? 7 : (sel & 3);
    int16_t x0 = kPlaces[(sel >> 2) & 7], y0 = kPlaces[(sel >> 5) & 7];
    const uint8_t* file = data + 1;
    size_t fsize = size - 1;
    // A picture is decoded pixel by pixel: a large one takes milliseconds.
    // Those are the tests' (whole screens, sizes past the screen); here the
    // count the program computes stays small, so inputs go by thousands.
    Reader peek{file, fsize, 0};
    if (header(peek).count > kMaxPixels) return 0;
    sim::Machine& m = fz::machine();
    const char* name = fz::put(m, file, fsize);
    try {
        initVESAgrph(640, 480);
        std::memset(pcxpal, 0x77, sizeof pcxpal);
        auto dac_before = m.dac.palette();
        loadpcxVESA(name, paltype, x0, y0);

        Reader r{file, fsize, 0};
        Dims d = header(r);
        // Only pictures a plain decoder gets through quickly are redrawn.
        {
            static std::vector<uint8_t> want;
            want.assign(m.vram.bytes().size(), 0);
            decode(r, d.count, [&](uint32_t n, uint8_t v) {
                // A 16-bit column never exceeds a width of 65535: such rows never end.
                uint32_t column = n % (d.w + 1);
                uint32_t row = d.w == 0xFFFF ? 0 : static_cast<uint16_t>(n / (d.w + 1));
                int32_t off = static_cast<int16_t>(y0 + row) * 640 + static_cast<int16_t>(x0 + column);
                if (off >= 0 && static_cast<size_t>(off) < want.size()) want[off] = v;
            });
            FZ_CHECK(want == m.vram.bytes());
        }
        Reader pal{file, fsize, fsize >= 768 ? fsize - 768 : 0};
        auto dac = m.dac.palette();
        for (int i = 0; i < 768; ++i) {
            uint8_t v = pal.next() >> 2;
            FZ_CHECK(dac[i] == (paltype == 1 ? v : dac_before[i]));
            FZ_CHECK(pcxpal[i] == (paltype == 2 ? v : 0x77));
        }

        // The sprite loader, with guards on both sides of its buffer.
        uint8_t area[600];
        std::memset(area, 0x5A, sizeof area);
        loadpcxsprt(name, area + 200, 200);
        std::vector<uint8_t> want(600, 0x5A);
        Reader s{file, fsize, 0};
        Dims sd = header(s);
        decode(s, sd.count < 200 ? sd.count : 200, [&](uint32_t n, uint8_t v) {
            if (n < 200) want[200 + n] = v;
        });
        FZ_CHECK(std::memcmp(area, want.data(), 600) == 0);
    } catch (const sim::ProgramExit&) {
        FZ_CHECK(!"a readable picture never ends the program");
    }
    return 0;
}
