#include "tests/support/fixtures.h"

#include "viewer/limits.h"

namespace fixtures {

namespace {

constexpr int kW = 640, kH = 480;

void box(pcx::Image& img, int x0, int y0, int x1, int y1, uint8_t c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) img.pixels[y * kW + x] = c;
}

}  // namespace

std::vector<uint8_t> palette() {
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 256; ++i) {
        p[3 * i] = static_cast<uint8_t>((i / 4) * 4);
        p[3 * i + 1] = static_cast<uint8_t>(((i * 3) / 4 % 64) * 4);
        p[3 * i + 2] = static_cast<uint8_t>((63 - i / 4) * 4);
    }
    return p;
}

pcx::Image pointer() {
    pcx::Image img{10, 20, std::vector<uint8_t>(200, 0), palette()};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            if (x <= y / 2) img.pixels[y * 10 + x] = (x == 0 || x == y / 2) ? 7 : 15;
    return img;
}

pcx::Image background() {
    pcx::Image img{kW, kH, std::vector<uint8_t>(kW * kH, 1), palette()};
    for (int i = 400 * kW; i < kH * kW; ++i) img.pixels[i] = 9;
    return img;
}

std::vector<uint8_t> dos_palette() {
    std::vector<uint8_t> p(768, 0);
    auto set = [&](int i, int r, int g, int b) {  // 6-bit components
        p[3 * i] = static_cast<uint8_t>(r * 4);
        p[3 * i + 1] = static_cast<uint8_t>(g * 4);
        p[3 * i + 2] = static_cast<uint8_t>(b * 4);
    };
    for (int i = 0; i < 256; ++i) set(i, (i * 7) % 64, (i * 13) % 64, (i * 29) % 64);
    set(0, 0, 0, 0);
    set(2, 40, 20, 50);   // the buttons: the colour the viewer flashes, left (63,42,0)
    set(3, 20, 10, 0);    // arrows on the buttons
    set(7, 40, 40, 40);   // pointer outline: no other entry has this colour
    set(15, 63, 63, 63);  // pointer body
    for (int i = 0; i < 32; ++i) set(16 + i, i / 4, i / 3, 12 + i / 2);               // text backdrop
    for (int i = 0; i < 64; ++i) set(0xC0 + i, 16 + i / 2, 16 + i / 2, 20 + i / 2);  // panel
    set(250, 63, 63, 63);
    set(251, 63, 20, 20);
    set(252, 20, 63, 20);
    set(253, 63, 63, 10);
    set(254, 20, 50, 63);
    set(255, 60, 58, 50);  // the text's own colour until a code changes it
    return p;
}

pcx::Image dos_pointer() {
    pcx::Image img{10, 20, std::vector<uint8_t>(200, 0), dos_palette()};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) {
            int edge = y < 14 ? y * 9 / 13 : (y < 17 ? 4 : -1);
            if (x <= edge) img.pixels[y * 10 + x] = (x == 0 || x == edge || y == 13) ? 7 : 15;
        }
    return img;
}

pcx::Image dos_background() {
    pcx::Image img{kW, kH, std::vector<uint8_t>(kW * kH, 0), dos_palette()};
    // Rows 0..399: diagonal stripes (runs), with a dotted band of single
    // bytes of C0h and up.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t c = static_cast<uint8_t>(16 + ((x + 2 * y) / 8) % 32);
            if (y >= 180 && y < 220) c = static_cast<uint8_t>(0xC0 + (x * 7 + y * 3) % 64);
            img.pixels[y * kW + x] = c;
        }
    // The panel: a ramp across, the three buttons in the flash colour.
    for (int y = 400; y < kH; ++y)
        for (int x = 0; x < kW; ++x) img.pixels[y * kW + x] = static_cast<uint8_t>(0xC0 + x * 64 / kW);
    box(img, 12, 419, 136, 457, 2);   // print
    box(img, 464, 403, 525, 476, 2);  // back
    box(img, 562, 403, 623, 476, 2);  // forward
    for (int k = 0; k < 20; ++k) {
        box(img, 494 - k, 430 + k / 2, 494 + k, 430 + k / 2, 3);  // up arrow
        box(img, 592 - k, 450 - k / 2, 592 + k, 450 - k / 2, 3);  // down arrow
    }
    return img;
}

bool write_pictures(const std::string& dir) {
    return pcx::write_file(dir + "/" + kPointerPicture, pointer()) &&
           pcx::write_file(dir + "/" + kScreenPicture, background());
}

bool write_dos_pictures(const std::string& dir) {
    return pcx::write_file(dir + "/" + kPointerPicture, dos_pointer()) &&
           pcx::write_file(dir + "/" + kScreenPicture, dos_background());
}

}  // namespace fixtures
