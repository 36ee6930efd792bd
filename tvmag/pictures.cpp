// The pictures as the viewer loads them: their findings, and the
// backdrop (palette and first-page pixels) the text is read against.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "formats/rgb.h"
#include "sim/drive.h"
#include "tvmag/tvmag.h"
#include "viewer/buttons.h"
#include "viewer/limits.h"

namespace tvmag {

namespace {

// Reads a little-endian 16-bit value at offsets i and i + 1. Every caller reads header offsets
// below 68, and those reads only happen after the file is known to have 128 bytes.
uint16_t word(const std::vector<uint8_t>& b, size_t i) {
    return static_cast<uint16_t>(b[i] | b[i + 1] << 8);
}

// What decode returns. w and h come from the header alone, so px can hold more or fewer than w * h
// pixels.
struct Decoded {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> px;  // in rows of w, as the loader emits them
    bool ended = false;       // the file ended before w * h pixels
};

// Decodes as the loader does: pixels in rows of w, runs emitted whole.
Decoded decode(const std::vector<uint8_t>& b) {
    Decoded d;
    // The width is Xmax (offset 8) minus Xmin (offset 4), wrapped to 16 bits, plus one. For
    // example, Xmin 0 and Xmax 639 give 640, while Xmin 1 and Xmax 0 wrap to 65535 + 1 = 65536.
    d.w = static_cast<uint16_t>(word(b, 8) - word(b, 4)) + 1u;
    d.h = static_cast<uint16_t>(word(b, 10) - word(b, 6)) + 1u;
    uint32_t need = d.w * d.h;
    // The reservation is capped at a screen's pixels plus 64, however large the header says the
    // picture is.
    d.px.reserve(std::min<uint32_t>(need, 640u * 480u + 64u));
    // Pixel data starts right after the 128-byte header.
    size_t p = 128;
    while (d.px.size() < need) {
        if (p >= b.size()) { d.ended = true; break; }
        uint8_t c = b[p++];
        // A byte with both top bits set starts a run: its low six bits are the count and the next
        // byte is the value. So C5h 07h gives five pixels of 7, and C0h gives none. Because a run
        // is pushed whole, px can pass need by up to 62 pixels.
        if ((c & 0xC0) == 0xC0) {
            if (p >= b.size()) { d.ended = true; break; }
            uint8_t v = b[p++];
            for (int k = 0; k < (c & 0x3F); ++k) d.px.push_back(v);
        } else {
            d.px.push_back(c);
        }
        // Leaving here keeps ended false.
        if (d.px.size() > 640u * 480u + 64u) break;  // larger than the screen: sized by the caller
    }
    return d;
}

// The palette entry is turned into 8-bit RGB by host::dac_rgb. Each channel is then linearised
// with the sRGB curve and the three are weighted 0.2126, 0.7152 and 0.0722.
double luminance(const Backdrop& b, uint8_t i) {
    host::Rgb c = host::dac_rgb(b.dac.data(), i);
    auto linear = [](uint8_t v) {
        double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

}  // namespace

// The WCAG contrast ratio runs from 1 to 21, and the order of the two entries does not matter. For
// example, luminances 1 and 0 give 1.05 / 0.05 = 21.
double contrast(const Backdrop& b, uint8_t fg, uint8_t bg) {
    double x = luminance(b, fg), y = luminance(b, bg);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

std::string colour_name(const Backdrop& b, uint8_t i) {
    // The longest text, "colour 255 (255, 255, 255)", has 26 characters.
    char s[48];
    host::Rgb c = host::dac_rgb(&b.dac[0], i);
    std::snprintf(s, sizeof s, "colour %u (%u, %u, %u)", i, c.r, c.g, c.b);
    return s;
}

namespace {

// The findings about a picture's bytes, and its pixels as the loader
// decodes them (once, for the findings and the backdrop alike).
std::vector<Finding> check_decoded(const std::string& file, const std::vector<uint8_t>& b, bool pointer, Decoded& d) {
    std::vector<Finding> out;
    const Finding::About about = pointer ? Finding::Pointer : Finding::Background;
    auto add = [&](Finding::Kind kind, const char* code, const std::string& m) {
        out.push_back({file, 1, 1, kind, m, code, about});
    };
    auto error = [&](const char* code, const std::string& m) { add(Finding::Error, code, m); };
    const char* role = pointer ? "pointer" : "background";
    if (b.size() < 128) {
        error("picture-header", "the " + std::string(role) + " picture is " +
                                    plural(static_cast<int>(b.size()), "byte", "bytes") + ", shorter than a PCX header");
        return out;
    }
    // Checks the marker byte 0Ah, encoding 1, 8 bits per pixel and one plane. A mismatch is only
    // reported, and decoding goes on.
    if (b[0] != 0x0A || b[2] != 1 || b[3] != 8 || b[65] != 1)
        error("picture-format", "not an 8-bit one-plane run-length PCX picture (bits per pixel " + std::to_string(b[3]) +
                                    ", planes " + std::to_string(b[65]) + ", encoding " + std::to_string(b[2]) +
                                    "): the viewer decodes it as one anyway");
    d = decode(b);
    const uint32_t w = d.w, h = d.h;
    uint32_t want_w = pointer ? 10 : 640, want_h = pointer ? 20 : 480;
    if (w != want_w || h != want_h)
        error("picture-size", "the " + std::string(role) + " is " + std::to_string(w) + " x " + std::to_string(h) +
                                  ", not " + std::to_string(want_w) + " x " + std::to_string(want_h));
    uint16_t bpl = word(b, 66);
    // Bytes per line is compared only for even widths, so an odd width yields one finding rather
    // than two.
    if (w % 2 != 0)
        error("picture-odd-width",
              "odd width " + std::to_string(w) + ": PCX rows have an even length, the viewer's rows do not");
    else if (bpl != w)
        error("picture-bytes-per-line", "bytes per line " + std::to_string(bpl) + " is not the width " +
                                            std::to_string(w) +
                                            ": the viewer takes every decoded byte as a pixel, so rows shift");
    // This applies to the background only, and files shorter than 897 bytes are reported here too.
    if (!pointer && (b.size() < 128 + 769 || b[b.size() - 769] != 0x0C))
        error("picture-palette-marker",
              "no 0Ch palette marker 769 bytes before the end: the viewer takes the last 768 bytes as the palette "
              "all the same");
    if (d.ended)
        error("picture-short", "the file ends after " + std::to_string(d.px.size()) + " of its " +
                                   std::to_string(w * h) + " pixels: the rest is drawn in colour 255");
    // The scan runs only on a complete 640 x 480 background, where px holds at least 307200
    // pixels. Each button's inclusive rectangle needs one pixel of entry 2, and the loops stop at
    // the first one found.
    if (!pointer && w == 640 && h == 480 && !d.ended) {
        for (const ButtonArea& bt : kButtons) {
            bool any = false;
            for (int y = bt.y0; y <= bt.y1 && !any; ++y)
                for (int x = bt.x0; x <= bt.x1 && !any; ++x) any = d.px[static_cast<size_t>(y) * 640 + x] == 2;
            if (!any)
                add(Finding::Warning, "button-no-flash",
                    std::string("the ") + bt.name + " button's click area (x " + std::to_string(bt.x0) + "-" +
                        std::to_string(bt.x1) + ", y " + std::to_string(bt.y0) + "-" + std::to_string(bt.y1) +
                        ") has no pixel of palette entry 2: it will not flash");
        }
    }
    return out;
}

}  // namespace

std::vector<Finding> check_picture(const std::string& file, const std::vector<uint8_t>& b, bool pointer) {
    // The decoded pixels are thrown away; only the findings are returned.
    Decoded d;
    return check_decoded(file, b, pointer, d);
}

Pictures check_pictures(const std::string& drive_dir) {
    Pictures r;
    sim::Drive drive;
    drive.set_folder(drive_dir);
    // The pointer is handled first, then the background; which one is told apart by address.
    for (PictureFile* pic : {&r.pointer, &r.background}) {
        const bool pointer = pic == &r.pointer;
        const char* role = pointer ? "pointer" : "background";
        std::string path = drive.resolve(pic->name);
        for (std::string& n : drive.take_notes()) r.notes.push_back(std::move(n));
        std::error_code ec;
        if (path.empty() || std::filesystem::is_directory(path, ec) || !read_file(path, pic->bytes)) {
            pic->bytes.clear();
            std::string shown = (std::filesystem::path(drive_dir) / pic->name).string();
            r.findings.push_back({shown, 0, 0, Finding::Error,
                                  std::string("the ") + role + " picture is not there (looked for in " + drive_dir +
                                      ", the viewer's current directory; --drive DIR names another): the viewer "
                                      "stops with \"PCX-Datei kann nicht geladen werden!\"",
                                  "picture-missing", pointer ? Finding::Pointer : Finding::Background});
            r.missing = true;
            continue;
        }
        pic->path = path;
        const std::vector<uint8_t>& bytes = pic->bytes;
        Decoded d;
        auto f = check_decoded(path, bytes, pointer, d);
        r.findings.insert(r.findings.end(), f.begin(), f.end());
        if (!pointer && bytes.size() >= 128 + 768) {
            r.have_backdrop = true;
            // The last 768 bytes are taken even without the marker, each shifted right by two, so
            // 255 becomes 63.
            for (size_t k = 0; k < 768; ++k) r.backdrop.dac[k] = bytes[bytes.size() - 768 + k] >> 2;
            if (d.w == 640) {  // else the picture's rows do not lie under the text's
                // The pixels are cut or padded with 255 to 400 rows (256000 pixels).
                d.px.resize(640 * 400, 255);
                r.backdrop.pixels = std::move(d.px);
            }
        }
    }
    // Counts are taken once both pictures are in; each bool adds 0 or 1.
    for (const auto& f : r.findings) {
        r.errors += f.kind == Finding::Error;
        r.warnings += f.kind == Finding::Warning;
    }
    return r;
}

}  // namespace tvmag
