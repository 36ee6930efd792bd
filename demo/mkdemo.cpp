// Makes the demo issue's pictures: the mouse pointer (plomvex3.vxg) and the
// page frame (plomvex4.vxg), both with the one palette the viewer loads, and
// the main program's cover (PLOMVEX.PCX), in the same colours and a night
// sky of its own.
//
//   mkdemo OUTDIR
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/pcx_write.h"
#include "viewer/buttons.h"
#include "viewer/limits.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kTextBottom = 400;  // rows 0..400 are wiped to entry 0 on paging

// Palette layout. The markup colours (0..3, 11, 40..47, 234, 250..255) are
// for text; entry 2 is the button colour the viewer flashes, so nothing but
// the buttons may use it.
enum : uint8_t {
    kPage = 0,       // the text area, ^6, what paging clears to
    kFlash = 2,
    kPtrOutline = 4,
    kPtrBody = 5,
    kPtrShade = 6,
    kLabel = 7,
    kInk = 8,        // logo outline
    kAccent = 9,     // thin teal line along the panel's top
    kAccentDim = 10,
    kPanelRamp = 48,  // 48..111: brushed metal
    kPanelRampN = 64,
    kWellRamp = 112,  // 112..127: recesses round the buttons
    kWellRampN = 16,
    kCopper = 128,  // 128..159: the logo's gradient
    kCopperN = 32,
    kChrome = 160,  // 160..175: highlight lines and the subtitle
    kChromeN = 16,
    kShadow = 176,  // 176..183: logo drop shadow over the metal
    kSky = 184,     // 184..215: the cover's night sky (the viewer's palette keeps greys there)
    kSkyN = 32,
};

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

class Palette {
public:
    Palette() : p_(768, 0) {}
    // Components are kept at multiples of 4: the DAC holds 6 bits of each.
    void set(int i, Rgb c) {
        auto q = [](double v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(v + 2), 0, 255) & ~3); };
        p_[3 * i] = q(c.r);
        p_[3 * i + 1] = q(c.g);
        p_[3 * i + 2] = q(c.b);
    }
    void ramp(int first, int n, const std::vector<Rgb>& stops) {
        for (int k = 0; k < n; ++k) {
            double t = n > 1 ? static_cast<double>(k) / (n - 1) : 0.0;
            double s = t * (static_cast<double>(stops.size()) - 1);
            size_t j = std::min(static_cast<size_t>(s), stops.size() - 2);
            set(first + k, mix(stops[j], stops[j + 1], s - static_cast<double>(j)));
        }
    }
    const std::vector<uint8_t>& bytes() const { return p_; }

private:
    std::vector<uint8_t> p_;
};

Palette make_palette() {
    Palette p;
    // Spare entries: a neutral grey ramp, so nothing stray looks garish.
    p.ramp(0, 256, {{0, 0, 0}, {200, 200, 200}});

    // Text colours on the dark page.
    p.set(kPage, {10, 8, 34});      // ^6, the page's deep blue, what paging clears to
    p.set(1, {128, 168, 252});      // ^7 cornflower
    p.set(2, {252, 168, 0});        // ^8 and the buttons
    p.set(3, {104, 232, 184});      // ^9 mint
    p.set(11, {252, 148, 116});     // ^A salmon
    p.set(40, {248, 132, 216});     // ^^ pink
    p.set(41, {252, 112, 88});      // coral
    p.set(42, {252, 208, 96});      // gold
    p.set(43, {232, 248, 136});     // ^a lime
    p.set(44, {72, 216, 216});      // turquoise
    p.set(45, {168, 184, 208});     // steel
    p.set(46, {252, 196, 156});     // peach
    p.set(47, {176, 164, 252});     // lavender
    p.set(234, {172, 172, 188});    // ^ space: silver
    p.set(250, {252, 96, 96});      // ^0 red
    p.set(251, {112, 236, 112});    // ^1 green
    p.set(252, {252, 236, 96});     // ^2 yellow
    p.set(253, {96, 220, 252});     // ^3 cyan
    p.set(254, {204, 156, 252});    // ^4 violet
    p.set(255, {240, 240, 232});    // ^5 and plain text: warm white

    // The picture's own colours.
    p.set(kPtrOutline, {12, 12, 24});
    p.set(kPtrBody, {252, 252, 252});
    p.set(kPtrShade, {176, 184, 208});
    p.set(kLabel, {60, 24, 0});
    p.set(kInk, {8, 4, 20});
    p.set(kAccent, {64, 220, 228});
    p.set(kAccentDim, {24, 104, 120});
    p.ramp(kPanelRamp, kPanelRampN, {{20, 20, 40}, {52, 54, 88}, {100, 104, 144}, {150, 156, 192}});
    p.ramp(kWellRamp, kWellRampN, {{4, 4, 12}, {28, 28, 52}, {120, 124, 168}});
    p.ramp(kCopper, kCopperN,
           {{255, 248, 176}, {252, 208, 72}, {244, 120, 40}, {208, 40, 96}, {120, 32, 168}});
    p.ramp(kChrome, kChromeN, {{60, 64, 100}, {180, 188, 224}, {252, 252, 252}});
    p.ramp(kShadow, 8, {{10, 10, 24}, {30, 30, 56}});
    return p;
}

// A 5 x 7 font for the few words in the frame.
const std::map<char, std::array<const char*, 7>>& font() {
    static const std::map<char, std::array<const char*, 7>> f = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
        {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
        {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
        {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
        {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
        {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
        {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
        {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
        {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
        {'*', {".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."}},
        {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    };
    return f;
}

bool glyph_bit(char ch, int gx, int gy) {
    auto it = font().find(ch);
    if (it == font().end()) throw std::runtime_error(std::string("no glyph for '") + ch + "'");
    return it->second[static_cast<size_t>(gy)][gx] == '#';
}

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int width, int height, uint8_t c) : w(width), h(height), px(static_cast<size_t>(width) * height, c) {}
    void put(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
    }
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    void fill(int x0, int y0, int x1, int y1, uint8_t c) {  // inclusive
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) put(x, y, c);
    }
};

// Text at `scale`, each glyph 5 x 7 cells, `advance` pixels apart;
// `paint(x, y, row)` is called for every lit pixel, row 0..7*scale-1.
template <class F>
void text_pixels(const std::string& s, int x0, int y0, int scale, int advance, F paint) {
    for (size_t i = 0; i < s.size(); ++i)
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx)
                if (glyph_bit(s[i], gx, gy))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            paint(x0 + static_cast<int>(i) * advance + gx * scale + dx, y0 + gy * scale + dy,
                                  gy * scale + dy);
}

int text_width(const std::string& s, int scale, int advance) {
    return static_cast<int>(s.size() - 1) * advance + 5 * scale;
}

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Picks an entry of a ramp for brightness t in 0..1, dithered.
uint8_t dither(double t, int x, int y, int first, int n) {
    double level = std::clamp(t, 0.0, 1.0) * (n - 1);
    int k = static_cast<int>(level + (kBayer[y & 3][x & 3] + 0.5) / 16.0);
    return static_cast<uint8_t>(first + std::clamp(k, 0, n - 1));
}

// The page: one flat colour, palette entry 0, which is what every page
// change clears rows 0..400 to; so the first page looks like all the others.
void draw_text_area(Canvas& c) { c.fill(0, 0, kW - 1, kTextBottom, kPage); }

struct Rect {
    int x0, y0, x1, y1;  // inclusive
};
constexpr Rect area(const ButtonArea& b) { return {b.x0, b.y0, b.x1, b.y1}; }
constexpr Rect kPrint = area(kPrintButton);
constexpr Rect kBack = area(kBackButton);
constexpr Rect kForward = area(kForwardButton);

// Brushed metal: a vertical sheen with streaks running along each row.
void draw_panel(Canvas& c) {
    std::mt19937 rng(6);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int y = kTextBottom + 1; y < kH; ++y) {
        double v = (y - 401.0) / 78.0;
        double sheen = 0.62 - 0.40 * v + 0.10 * std::exp(-std::pow((v - 0.30) / 0.12, 2));
        double streak = 0.0, row = 0.03 * u(rng);
        for (int x = 0; x < kW; ++x) {
            streak = 0.92 * streak + 0.08 * u(rng);
            double t = sheen + row + 0.25 * streak + 0.03 * std::sin(x / 53.0 + y / 9.0);
            c.put(x, y, dither(t, x, y, kPanelRamp, kPanelRampN));
        }
    }
    // A chrome lip on top, a teal accent below it, a dark foot.
    for (int x = 0; x < kW; ++x) {
        double s = std::sin(x * 3.14159265 / kW);
        c.put(x, 401, static_cast<uint8_t>(kChrome + 6 + static_cast<int>(9 * s)));
        c.put(x, 403, s > 0.25 ? kAccent : kAccentDim);
        c.put(x, 479, kWellRamp);
    }
    for (int x = 0; x < kW; ++x) c.put(x, 402, kWellRamp + 2);
}

// A recess round a button: dark at the top and left, lit at the bottom and
// right, as if the button sat in a hole in the metal.
void draw_well(Canvas& c, Rect b, int margin) {
    Rect o{b.x0 - margin, std::max(b.y0 - margin, kTextBottom + 1), b.x1 + margin, std::min(b.y1 + margin, kH - 1)};
    for (int y = o.y0; y <= o.y1; ++y)
        for (int x = o.x0; x <= o.x1; ++x) {
            int top = y - o.y0, left = x - o.x0, bottom = o.y1 - y, right = o.x1 - x;
            int k = 3;
            if (bottom < 2 || right < 2) k = 12;
            if (top < 2 || left < 2) k = 0;
            c.put(x, y, static_cast<uint8_t>(kWellRamp + k));
        }
}

// An arrow head with a shaft, pointing up or down, centred in `b`.
void draw_arrow(Canvas& c, Rect b, bool up) {
    const int head = 22, shaft = 22, half_head = 19, half_shaft = 6;
    double cx = (b.x0 + b.x1) / 2.0;
    int top = (b.y0 + b.y1 + 1) / 2 - (head + shaft) / 2;
    for (int i = 0; i < head + shaft; ++i) {
        int y = up ? top + i : top + head + shaft - 1 - i;
        double hw = i < head ? 0.5 + half_head * (i + 0.5) / head : half_shaft + 0.5;
        for (int x = b.x0; x <= b.x1; ++x)
            if (std::fabs(x - cx) <= hw) c.put(x, y, kLabel);
    }
    // A bar at the far end: "to the page before/after".
    int bar = up ? top - 6 : top + head + shaft + 3;
    for (int y = bar; y < bar + 3; ++y)
        for (int x = b.x0; x <= b.x1; ++x)
            if (std::fabs(x - cx) <= half_head + 0.5) c.put(x, y, kLabel);
}

void draw_button(Canvas& c, Rect b) {
    draw_well(c, b, 4);
    c.fill(b.x0, b.y0, b.x1, b.y1, kFlash);
}

// The magazine's name in copper with an ink outline and a soft drop shadow,
// and the subtitle between two chrome rules.
void draw_logo(Canvas& c, int cx = (kPrint.x1 + kBack.x0) / 2) {
    const std::string name = "WUMa-PaXuLoM #6";
    const int scale = 3, advance = 18;
    const int x0 = cx - text_width(name, scale, advance) / 2, y0 = 413;
    Canvas mask(kW, kH, 0);
    text_pixels(name, x0, y0, scale, advance, [&](int x, int y, int) { mask.put(x, y, 1); });
    for (int y = y0 - 2; y < y0 + 7 * scale + 6; ++y)
        for (int x = x0 - 2; x < x0 + text_width(name, scale, advance) + 6; ++x) {
            bool shadow = false;
            for (int d = 2; d <= 4 && !shadow; ++d) shadow = mask.at(x - d, y - d) != 0;
            if (shadow && !mask.at(x, y))
                c.put(x, y, static_cast<uint8_t>(kShadow + std::clamp((c.at(x, y) - kPanelRamp) / 16, 0, 7)));
        }
    for (int y = y0 - 1; y <= y0 + 7 * scale; ++y)
        for (int x = x0 - 1; x <= x0 + text_width(name, scale, advance); ++x) {
            if (mask.at(x, y)) continue;
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) edge = edge || mask.at(x + dx, y + dy);
            if (edge) c.put(x, y, kInk);
        }
    text_pixels(name, x0, y0, scale, advance, [&](int x, int y, int row) {
        int k = row * (kCopperN - 1) / (7 * scale - 1);
        // A glint along the top edge of each cell row.
        if (row % scale == 0 && k > 2) k -= 2;
        c.put(x, y, static_cast<uint8_t>(kCopper + k));
    });

    const std::string sub = "DAS DISKMAGAZIN AUF DISKETTE";
    const int sw = text_width(sub, 1, 7), sx = cx - sw / 2, sy = 448;
    text_pixels(sub, sx + 1, sy + 1, 1, 7, [&](int x, int y, int) { c.put(x, y, kInk); });
    text_pixels(sub, sx, sy, 1, 7, [&](int x, int y, int) { c.put(x, y, kChrome + kChromeN - 2); });
    const int half = (kBack.x0 - kPrint.x1) / 2 - 12;
    for (int x = cx - half; x <= cx + half; ++x) {
        double s = 1.0 - std::fabs(x - cx) / static_cast<double>(half);
        uint8_t k = static_cast<uint8_t>(kChrome + static_cast<int>(s * (kChromeN - 1)));
        if (x < sx - 8 || x > sx + sw + 8) c.put(x, sy + 3, k);
        c.put(x, 442, k);
        c.put(x, 443, kInk);
    }
}

pcx::Image background(const Palette& pal) {
    Canvas c(kW, kH, kPage);
    draw_text_area(c);
    draw_panel(c);
    draw_logo(c);
    draw_button(c, kPrint);
    draw_button(c, kBack);
    draw_button(c, kForward);
    const std::string label = "DRUCKEN";
    int lw = text_width(label, 2, 12);
    text_pixels(label, (kPrint.x0 + kPrint.x1 + 1) / 2 - lw / 2, (kPrint.y0 + kPrint.y1 + 1) / 2 - 7, 2, 12,
                [&](int x, int y, int) { c.put(x, y, kLabel); });
    draw_arrow(c, kBack, true);
    draw_arrow(c, kForward, false);
    return {kW, kH, c.px, pal.bytes()};
}

// The main program's cover: a night sky with stars over a grid running to
// the horizon, copper bars round the issue's name at the top, and the
// metal panel with the logo at the bottom. The list goes over the middle.
pcx::Image cover(Palette pal) {
    pal.ramp(kSky, kSkyN, {{4, 4, 16}, {20, 10, 52}, {72, 24, 96}, {140, 48, 96}});
    Canvas c(kW, kH, kPage);
    const int horizon = 300;
    for (int y = 0; y <= kTextBottom; ++y)
        for (int x = 0; x < kW; ++x) {
            double t = y < horizon ? static_cast<double>(y) / horizon : 1.0 - (y - horizon) / 140.0;
            c.put(x, y, dither(t, x, y, kSky, kSkyN));
        }
    std::mt19937 rng(27);
    std::uniform_int_distribution<int> sx(0, kW - 1), sy(0, horizon - 20), glow(4, kChromeN - 1);
    for (int k = 0; k < 220; ++k) c.put(sx(rng), sy(rng), static_cast<uint8_t>(kChrome + glow(rng)));
    // The grid: lines across, closer towards the horizon, and lines
    // running to a vanishing point in the middle of it.
    for (int k = 1; k < 12; ++k) {
        int y = horizon + static_cast<int>(k * k * 0.85);
        if (y > kTextBottom) break;
        for (int x = 0; x < kW; ++x) c.put(x, y, k > 4 ? kAccent : kAccentDim);
    }
    for (int k = -16; k <= 16; ++k)
        for (int y = horizon; y <= kTextBottom; ++y) {
            double x = kW / 2.0 + k * 40.0 * (y - horizon) / 30.0;
            c.put(static_cast<int>(x), y, y > horizon + 40 ? kAccent : kAccentDim);
        }
    // Copper bars above and below the name's row (row 1: y 16..31).
    for (int centre : {7, 40})
        for (int dy = -5; dy <= 5; ++dy)
            for (int x = 0; x < kW; ++x)
                c.put(x, centre + dy, static_cast<uint8_t>(kCopper + (kCopperN - 1) * std::abs(dy) / 5));
    draw_panel(c);
    draw_logo(c, kW / 2);
    return {kW, kH, c.px, pal.bytes()};
}

// The classic arrow; hot spot at the top left corner.
pcx::Image pointer(const Palette& pal) {
    static const char* const kArrow[20] = {
        "X.........", "XX........", "XOX.......", "XOOX......", "XOOOX.....",
        "XOOOOX....", "XOOOOOX...", "XOOOOOOX..", "XOOOOOOOX.", "XOOOOOOOOX",
        "XOOOOOXXXX", "XOOXOOX...", "XOX.XOOX..", "XX..XOOX..", "X....XOOX.",
        ".....XOOX.", "......XOOX", "......XOOX", ".......XX.", "..........",
    };
    pcx::Image img{10, 20, std::vector<uint8_t>(200, 0), pal.bytes()};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) {
            char ch = kArrow[y][x];
            // The right half of the body in a shade, for a little depth.
            uint8_t body = (x > 1 && kArrow[y][x + 1 < 10 ? x + 1 : x] == 'X' && y < 11) ? kPtrShade : kPtrBody;
            img.pixels[static_cast<size_t>(y) * 10 + x] = ch == 'X' ? kPtrOutline : ch == 'O' ? body : 0;
        }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdemo OUTDIR\n");
        return 2;
    }
    std::string dir = argv[1];
    Palette pal = make_palette();
    if (!pcx::write_file(dir + "/" + kPointerPicture, pointer(pal)) ||
        !pcx::write_file(dir + "/" + kScreenPicture, background(pal)) ||
        !pcx::write_file(dir + "/PLOMVEX.PCX", cover(pal))) {
        std::fprintf(stderr, "mkdemo: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
