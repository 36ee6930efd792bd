// Writes the seed corpora of the fuzz targets: DIR/text, DIR/pcx, DIR/vesa
// and DIR/script, a few typical and a few awkward inputs each.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/pcx_write.h"

namespace {

using Bytes = std::vector<uint8_t>;

// mkdir runs on each call and its result is ignored, so an existing folder is fine; a folder that
// cannot be made shows up as fopen failing. An empty seed writes nothing, and a failed fclose also
// counts as a failure.
bool put(const std::string& dir, const std::string& name, const Bytes& b) {
    mkdir(dir.c_str(), 0755);
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return false;
    bool ok = b.empty() || std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::vector<std::pair<std::string, Bytes>> texts() {
    std::vector<std::pair<std::string, Bytes>> out;
    out.push_back({"empty", {}});
    // Caret markup, a high byte and a control byte, CR LF, and a bare caret before the newline.
    out.push_back({"markup", bytes("^1Titel^2 und \xF8\x05" "farbig\r\n^01roh ^2 ^00wieder^\nende\n")});
    std::string longline(250, 'x');
    out.push_back({"long", bytes("kurz\n" + longline + "\nnoch eine\n")});
    std::string many;
    // Every seventh line (0, 7, 14 and so on) has no markup, giving 650 lines in all.
    for (int i = 0; i < 650; ++i) many += "Zeile " + std::to_string(i) + (i % 7 ? " ^3bunt" : "") + "\n";
    out.push_back({"many", bytes(many)});
    // 1Ah is the DOS end-of-file byte; text after it follows.
    out.push_back({"eof", bytes("vor dem Ende\n\x1A" "danach\n")});
    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
    all.push_back('\n');
    out.push_back({"allbytes", all});
    out.push_back({"nuls", Bytes(400, 0)});
    out.push_back({"nolf", bytes("erste\nletzte ohne Zeilenende")});
    // A last line without a newline, in the short and the long forms.
    out.push_back({"longtail", bytes("erste\n" + std::string(95, 'Z'))});
    std::string full;
    for (int i = 0; i < 599; ++i) full += std::to_string(i) + "\n";
    out.push_back({"fulltail", bytes(full + std::string(200, 'y'))});
    return out;
}

// Pixels are set to C3h wherever (i / 3 * seed) % 7 is 0. C3h has the top two bits set, which PCX
// run-length coding reserves for run counts, so the encoder must escape those pixels. The palette
// holds 768 bytes, 256 RGB triples.
Bytes pcx_of(int w, int h, int seed) {
    pcx::Image img{w, h, Bytes(static_cast<size_t>(w) * h), Bytes(768)};
    for (size_t i = 0; i < img.pixels.size(); ++i)
        img.pixels[i] = static_cast<uint8_t>((i / 3 * seed) % 7 == 0 ? 0xC3 : (i * seed) & 0xFF);
    for (int i = 0; i < 768; ++i) img.palette[i] = static_cast<uint8_t>(i * 5 + seed);
    return pcx::encode(img);
}

std::vector<std::pair<std::string, Bytes>> pictures() {
    std::vector<std::pair<std::string, Bytes>> out;
    // Puts the selector byte in front of each picture.
    auto with = [](uint8_t sel, Bytes b) {
        b.insert(b.begin(), sel);
        return b;
    };
    out.push_back({"pointer", with(0x02, pcx_of(10, 20, 3))});
    out.push_back({"small_dac", with(0x01, pcx_of(32, 16, 5))});
    out.push_back({"placed", with(0x0E | 0x60, pcx_of(64, 40, 7))});
    out.push_back({"wide", with(0x02, pcx_of(700, 3, 11))});
    Bytes cut = pcx_of(200, 100, 13);
    // The 128-byte header and the first 300 bytes of the image data.
    cut.resize(128 + 300);
    out.push_back({"truncated", with(0x02, cut)});
    Bytes head = pcx_of(2, 2, 1);
    head.resize(128);
    out.push_back({"header_only", with(0x00, head)});
    // A truncated header claiming 65536 x 64 pixels: the rest is filler.
    Bytes huge = pcx_of(2, 2, 1);
    huge.resize(140);
    // Header bytes 8 to 11 are the little-endian Xmax and Ymax. With Xmin and Ymin left at 0 by
    // the encoder, FFFFh and 63 give 65536 by 64.
    huge[8] = 0xFF; huge[9] = 0xFF; huge[10] = 63; huge[11] = 0;
    out.push_back({"huge_truncated", with(0x02, huge)});
    // 65536 wide: rows never advance, and 4 G pixels of filler follow.
    huge[10] = 0xFE; huge[11] = 0xFF;
    out.push_back({"endless_row", with(0x02, huge)});
    // 65535 wide: every row covers the same 64 KB again.
    huge[8] = 0xFE; huge[10] = 0xA0; huge[11] = 0x0F;
    out.push_back({"overlapping_rows", with(0x02, huge)});
    out.push_back({"overlapping_rows_above", with(0x02 | 0xE0, huge)});
    out.push_back({"empty", with(0x03, {})});
    return out;
}

// One mode record in the field order card_from() reads.
struct Mode {
    uint16_t number, attributes;
    uint8_t model, bpp, planes;
    uint16_t xres, yres, bpl, gran, window;
};

// The layout fuzz_vesa.cpp reads a card from.
Bytes card(uint8_t flags, uint16_t version, const std::string& oem, const std::vector<Mode>& modes,
           const Bytes& ops) {
    Bytes b;
    auto w16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
    // Bit 4 carries the ninth bit of the OEM length: a 300-character name sets bit 4 and writes
    // 44, and card_from() adds the two back up to 300.
    b.push_back(static_cast<uint8_t>(flags | (oem.size() > 255 ? 0x10 : 0)));
    w16(version);
    b.push_back(static_cast<uint8_t>(oem.size()));
    b.insert(b.end(), oem.begin(), oem.end());
    // card_from() takes this count modulo 24.
    b.push_back(static_cast<uint8_t>(modes.size()));
    for (const Mode& m : modes) {
        w16(m.number); w16(m.attributes);
        b.push_back(m.model); b.push_back(m.bpp); b.push_back(m.planes);
        w16(m.xres); w16(m.yres); w16(m.bpl); w16(m.gran); w16(m.window);
    }
    // The operations follow the modes. Their 24 bytes make four operations: pset(10, 20, 7), then
    // dellineVESA(400), then pset(32767, 32767, 9), then pset(-32768, 5, 3).
    b.insert(b.end(), ops.begin(), ops.end());
    return b;
}

std::vector<std::pair<std::string, Bytes>> cards() {
    // Only 101h fits here: 640 x 480, packed 8-bit, 64 KB granules and window. 102h, with four
    // planes of 4 bits, is not even usable.
    const std::vector<Mode> standard = {
        {0x100, 0x1B, 4, 8, 1, 640, 400, 640, 64, 64},  {0x101, 0x1B, 4, 8, 1, 640, 480, 640, 64, 64},
        {0x102, 0x1F, 3, 4, 4, 800, 600, 100, 64, 64},  {0x103, 0x1B, 4, 8, 1, 800, 600, 800, 64, 64},
        {0x105, 0x1B, 4, 8, 1, 1024, 768, 1024, 64, 64}};
    const Bytes ops = {0, 10, 0, 20, 0, 7, 1, 0, 0, 0x90, 1, 0, 0, 0xFF, 0x7F, 0xFF, 0x7F, 9, 0, 0x00, 0x80, 5, 0, 3};
    std::vector<std::pair<std::string, Bytes>> out;
    out.push_back({"standard", card(0x00, 0x0200, "tviewtm emulated SVGA", standard, ops)});
    // Flags bit 0 set means the card has no VBE.
    out.push_back({"no_vbe", card(0x01, 0x0200, "", standard, ops)});
    // None of these modes is 640 x 480 at 8 bits, so the program exits.
    out.push_back({"none_fits", card(0x00, 0x0102, "S3", {standard[0], standard[2], standard[4]}, ops)});
    // 4 KB granules with a 1024-byte pitch, and a 300-character name that needs bit 4 of the
    // flags.
    out.push_back({"small_granules", card(0x00, 0x0300, std::string(300, 'O'),
                                          {{0x101, 0x1B, 4, 8, 1, 640, 480, 1024, 4, 64}}, ops)});
    // Flags 02h picks memory index 1, which is 0 bytes. 101h fails on its 32 KB window, so 111h is
    // chosen, with 16 KB granules and a 704-byte pitch; every write then lands past memory.
    out.push_back({"odd_window", card(0x02, 0x0200, "W", {{0x101, 0x1B, 4, 8, 1, 640, 480, 640, 64, 32},
                                                         {0x111, 0x1B, 4, 8, 1, 640, 480, 704, 16, 64}}, ops)});
    // FFFFh ends the list at once, so 101h is never seen and no mode fits.
    out.push_back({"end_marker", card(0x00, 0x0200, "E", {{0xFFFF, 0x1B, 4, 8, 1, 640, 480, 640, 64, 64},
                                                         standard[1]}, ops)});
    // 4012h lists VGA mode 12h with bit 14 set, over a card mode numbered 12h.
    out.push_back({"vga_number", card(0x00, 0x0200, "V", {{0x4012, 0x1B, 4, 8, 1, 320, 200, 320, 64, 64},
                                                         {0x0012, 0x1B, 4, 8, 1, 640, 480, 640, 64, 64},
                                                         standard[1]}, ops)});
    return out;
}

std::vector<std::pair<std::string, Bytes>> scripts() {
    return {
        {"paging", bytes("# page and print\nwait 1500\npress pgdn\nwait 30\nrelease pgdn\nshot a.png\n"
                         "mouse 600 440\nbutton left down\nwait 20\nbutton left up\npress esc\n")},
        {"keys", bytes("press kp3\nrelease 0x51\npress P\nprinter offline\nprinter online\nmouse -5 99999\n")},
        {"errors", bytes("wait -1\nbutton up left\nshot\nfrobnicate\n")},
    };
}

}  // namespace

// Returns 2 when the call is wrong and 1 if any seed could not be written. The &= still calls
// put() after a failure, so the other seeds are written anyway.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    mkdir(dir.c_str(), 0755);
    bool ok = true;
    for (auto& [n, b] : texts()) ok &= put(dir + "/text", n, b);
    for (auto& [n, b] : pictures()) ok &= put(dir + "/pcx", n, b);
    for (auto& [n, b] : cards()) ok &= put(dir + "/vesa", n, b);
    for (auto& [n, b] : scripts()) ok &= put(dir + "/script", n, b);
    if (!ok) std::fprintf(stderr, "%s: cannot write the seeds\n", argv[0]);
    return ok ? 0 : 1;
}
