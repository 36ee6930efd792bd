// The window onto the emulated PC. SDL2 shows what the card scans out and
// feeds host keys and the pointer in; virtual time follows real time: the
// program runs one frame at a time, up to the next vertical retrace, then
// the host presents, takes input and sleeps until real time catches up.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "host/png.h"
#include "host/printer_sink.h"
#include "host/window.h"

namespace host {

namespace {

struct Make {
    uint8_t code = 0;  // 0: the PC keyboard has no such key
    bool extended = false;
};

// Host keys by their place on the keyboard, as set-1 make codes.
Make make_code(SDL_Scancode sc) {
    static const uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return {kLetters[sc - SDL_SCANCODE_A], false};
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
        return {static_cast<uint8_t>(0x02 + (sc - SDL_SCANCODE_1)), false};
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return {static_cast<uint8_t>(0x3B + (sc - SDL_SCANCODE_F1)), false};
    switch (sc) {
        case SDL_SCANCODE_ESCAPE: return {0x01, false};
        case SDL_SCANCODE_MINUS: return {0x0C, false};
        case SDL_SCANCODE_EQUALS: return {0x0D, false};
        case SDL_SCANCODE_BACKSPACE: return {0x0E, false};
        case SDL_SCANCODE_TAB: return {0x0F, false};
        case SDL_SCANCODE_LEFTBRACKET: return {0x1A, false};
        case SDL_SCANCODE_RIGHTBRACKET: return {0x1B, false};
        case SDL_SCANCODE_RETURN: return {0x1C, false};
        case SDL_SCANCODE_LCTRL: return {0x1D, false};
        case SDL_SCANCODE_SEMICOLON: return {0x27, false};
        case SDL_SCANCODE_APOSTROPHE: return {0x28, false};
        case SDL_SCANCODE_GRAVE: return {0x29, false};
        case SDL_SCANCODE_LSHIFT: return {0x2A, false};
        case SDL_SCANCODE_BACKSLASH: return {0x2B, false};
        case SDL_SCANCODE_NONUSHASH: return {0x2B, false};  // same place on ISO boards
        case SDL_SCANCODE_COMMA: return {0x33, false};
        case SDL_SCANCODE_PERIOD: return {0x34, false};
        case SDL_SCANCODE_SLASH: return {0x35, false};
        case SDL_SCANCODE_RSHIFT: return {0x36, false};
        case SDL_SCANCODE_KP_MULTIPLY: return {0x37, false};
        case SDL_SCANCODE_LALT: return {0x38, false};
        case SDL_SCANCODE_SPACE: return {0x39, false};
        case SDL_SCANCODE_CAPSLOCK: return {0x3A, false};
        case SDL_SCANCODE_NUMLOCKCLEAR: return {0x45, false};
        case SDL_SCANCODE_SCROLLLOCK: return {0x46, false};
        case SDL_SCANCODE_KP_7: return {0x47, false};
        case SDL_SCANCODE_KP_8: return {0x48, false};
        case SDL_SCANCODE_KP_9: return {0x49, false};
        case SDL_SCANCODE_KP_MINUS: return {0x4A, false};
        case SDL_SCANCODE_KP_4: return {0x4B, false};
        case SDL_SCANCODE_KP_5: return {0x4C, false};
        case SDL_SCANCODE_KP_6: return {0x4D, false};
        case SDL_SCANCODE_KP_PLUS: return {0x4E, false};
        case SDL_SCANCODE_KP_1: return {0x4F, false};
        case SDL_SCANCODE_KP_2: return {0x50, false};
        case SDL_SCANCODE_KP_3: return {0x51, false};
        case SDL_SCANCODE_KP_0: return {0x52, false};
        case SDL_SCANCODE_KP_PERIOD: return {0x53, false};
        case SDL_SCANCODE_NONUSBACKSLASH: return {0x56, false};
        case SDL_SCANCODE_F11: return {0x57, false};
        case SDL_SCANCODE_F12: return {0x58, false};
        case SDL_SCANCODE_INTERNATIONAL1: return {0x73, false};
        case SDL_SCANCODE_INTERNATIONAL3: return {0x7D, false};
        // The enhanced keyboard's added keys send E0h first.
        case SDL_SCANCODE_KP_ENTER: return {0x1C, true};
        case SDL_SCANCODE_RCTRL: return {0x1D, true};
        case SDL_SCANCODE_KP_DIVIDE: return {0x35, true};
        case SDL_SCANCODE_PRINTSCREEN: return {0x37, true};
        case SDL_SCANCODE_RALT: return {0x38, true};
        case SDL_SCANCODE_HOME: return {0x47, true};
        case SDL_SCANCODE_UP: return {0x48, true};
        case SDL_SCANCODE_PAGEUP: return {0x49, true};
        case SDL_SCANCODE_LEFT: return {0x4B, true};
        case SDL_SCANCODE_RIGHT: return {0x4D, true};
        case SDL_SCANCODE_END: return {0x4F, true};
        case SDL_SCANCODE_DOWN: return {0x50, true};
        case SDL_SCANCODE_PAGEDOWN: return {0x51, true};
        case SDL_SCANCODE_INSERT: return {0x52, true};
        case SDL_SCANCODE_DELETE: return {0x53, true};
        case SDL_SCANCODE_LGUI: return {0x5B, true};
        case SDL_SCANCODE_RGUI: return {0x5C, true};
        case SDL_SCANCODE_APPLICATION: return {0x5D, true};
        default: return {};
    }
}

// One change at the keyboard or the mouse, in the order the host saw it.
struct Input {
    enum Kind { Key, Button, Move } kind = Move;
    bool down = false;
    Make key;
    int button = 0;
    int x = 0, y = 0;
};

// Host input waits here until the program can see it. A key or button let
// go before the program ran at all since it went down would never be seen
// by a program that polls port 60h or INT 33h, so such a release (and all
// behind it) waits for the program's next turn.
class InputQueue {
public:
    void push(const Input& in) { q_.push_back(in); }
    void new_turn() { pressed_.reset(); }
    void deliver(sim::Machine& m) {
        while (!q_.empty()) {
            const Input& in = q_.front();
            if (in.kind == Input::Move) {
                m.mouse.move_to(in.x, in.y);
            } else {
                size_t id = in.kind == Input::Key ? (in.key.code | (in.key.extended ? 0x80u : 0u))
                                                  : 0x100u + static_cast<size_t>(in.button);
                if (!in.down && pressed_[id]) return;
                if (in.down) pressed_[id] = true;
                if (in.kind == Input::Button) m.mouse.button(in.button, in.down);
                else if (in.down) m.keyboard.press(in.key.code, in.key.extended, m.now());
                else m.keyboard.release(in.key.code, in.key.extended, m.now());
            }
            q_.pop_front();
        }
    }

private:
    std::deque<Input> q_;
    std::bitset<0x108> pressed_;  // went down since the program last ran
};

// What the monitor last showed, to tell whether a new frame differs: the
// card's state behind the picture, compared before a picture is made.
class Seen {
public:
    bool changed(const sim::Machine& m) {
        const auto& v = m.vram.bytes();
        size_t n = std::min(v.size(), static_cast<size_t>(m.mode.pitch) * m.mode.height);
        bool same = valid_ && blanked_ == m.attr.blanked() && w_ == m.mode.width && h_ == m.mode.height &&
                    pitch_ == m.mode.pitch && dac_ == m.dac.palette() && vram_.size() == n &&
                    std::equal(vram_.begin(), vram_.end(), v.begin());
        if (same) return false;
        valid_ = true;
        blanked_ = m.attr.blanked();
        w_ = m.mode.width, h_ = m.mode.height, pitch_ = m.mode.pitch;
        dac_ = m.dac.palette();
        vram_.assign(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
        return true;
    }
    void forget() { valid_ = false; }

private:
    bool valid_ = false, blanked_ = false;
    uint16_t w_ = 0, h_ = 0, pitch_ = 0;
    std::array<uint8_t, 768> dac_{};
    std::vector<uint8_t> vram_;
};

// The host window, its renderer and the texture the picture goes into.
class Screen {
public:
    ~Screen() { close(); }

    bool open(const char* title, int w, int h, std::string& error) {
        int scale = choose_scale(w, h);
        win_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * scale, h * scale,
                                SDL_WINDOW_RESIZABLE);
        if (win_) ren_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (win_ && !ren_) ren_ = SDL_CreateRenderer(win_, -1, 0);
        if (!win_ || !ren_) {
            error = SDL_GetError();
            close();
            return false;
        }
        SDL_SetWindowMinimumSize(win_, w, h);
        SDL_ShowCursor(SDL_DISABLE);
        return true;
    }

    void close() {
        if (tex_) SDL_DestroyTexture(tex_);
        if (ren_) SDL_DestroyRenderer(ren_);
        if (win_) SDL_DestroyWindow(win_);
        tex_ = nullptr, ren_ = nullptr, win_ = nullptr;
        tw_ = th_ = 0;
        SDL_ShowCursor(SDL_ENABLE);
    }

    bool is_open() const { return win_ != nullptr; }
    int width() const { return tw_; }
    int height() const { return th_; }

    // A new picture, or nullptr to show the last one again.
    void show(const sim::Picture* p) {
        if (p) {
            if (p->width != tw_ || p->height != th_) {
                if (tex_) SDL_DestroyTexture(tex_);
                tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, p->width,
                                         p->height);
                tw_ = p->width, th_ = p->height;
                SDL_RenderSetLogicalSize(ren_, tw_, th_);
                SDL_RenderSetIntegerScale(ren_, SDL_TRUE);
            }
            uint32_t pal[256];
            for (int i = 0; i < 256; ++i)
                pal[i] = 0xFF000000u | uint32_t{widen6(p->dac[3 * i])} << 16 |
                         uint32_t{widen6(p->dac[3 * i + 1])} << 8 | widen6(p->dac[3 * i + 2]);
            argb_.resize(p->pixels.size());
            for (size_t i = 0; i < argb_.size(); ++i) argb_[i] = pal[p->pixels[i]];
            if (tex_) SDL_UpdateTexture(tex_, nullptr, argb_.data(), tw_ * 4);
        }
        SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
        SDL_RenderClear(ren_);
        if (tex_) SDL_RenderCopy(ren_, tex_, nullptr, nullptr);
        SDL_RenderPresent(ren_);
    }

    void toggle_fullscreen() {
        bool full = SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(win_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

private:
    // TVIEWTM_SCALE forces a scale; else 2x where the display has room.
    static int choose_scale(int w, int h) {
        if (const char* s = std::getenv("TVIEWTM_SCALE")) {
            int v = std::atoi(s);
            if (v >= 1 && v <= 8) return v;
        }
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w >= 2 * w && r.h >= 2 * h) return 2;
        return 1;
    }

    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    SDL_Texture* tex_ = nullptr;
    int tw_ = 0, th_ = 0;
    std::vector<uint32_t> argb_;
};

uint64_t real_us() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// The front-end: turns host events into input for the machine, keeps the
// keys that belong to it (Alt+Enter, F12) to itself.
class Front {
public:
    Front(sim::Machine& m, const char* name) : m_(m), name_(name) {}

    // False when the host asks to switch the PC off.
    bool handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: return false;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                    redraw = true;
                else if (e.window.event == SDL_WINDOWEVENT_LEAVE)
                    SDL_ShowCursor(SDL_ENABLE);
                break;
            case SDL_KEYDOWN: key_down(e.key); break;
            case SDL_KEYUP: {
                SDL_Scancode sc = e.key.keysym.scancode;
                if (sc < SDL_NUM_SCANCODES && keys_[sc]) {
                    keys_[sc] = false;
                    queue.push({Input::Key, false, make_code(sc), 0, 0, 0});
                }
                break;
            }
            case SDL_MOUSEMOTION: pointer(e.motion.x, e.motion.y); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
                if (b < 0) break;
                pointer(e.button.x, e.button.y);
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                if (down == buttons_[b]) break;
                buttons_[b] = down;
                queue.push({Input::Button, down, {}, b, 0, 0});
                break;
            }
            default: break;
        }
        return true;
    }

    // The window goes away: whatever is held is let go.
    void release_all() {
        for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
            if (keys_[sc]) {
                keys_[sc] = false;
                queue.push({Input::Key, false, make_code(static_cast<SDL_Scancode>(sc)), 0, 0, 0});
            }
        for (int b = 0; b < 3; ++b)
            if (buttons_[b]) {
                buttons_[b] = false;
                queue.push({Input::Button, false, {}, b, 0, 0});
            }
    }

    Screen screen;
    InputQueue queue;
    bool redraw = false;

private:
    void key_down(const SDL_KeyboardEvent& k) {
        if (k.repeat) return;  // the emulated keyboard repeats by itself
        SDL_Scancode sc = k.keysym.scancode;
        if (sc == SDL_SCANCODE_F12) { screenshot(); return; }
        if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && (k.keysym.mod & KMOD_ALT)) {
            screen.toggle_fullscreen();
            return;
        }
        Make mk = make_code(sc);
        if (!mk.code || sc >= SDL_NUM_SCANCODES || keys_[sc]) return;
        keys_[sc] = true;
        queue.push({Input::Key, true, mk, 0, 0, 0});
    }

    // Event coordinates are already the picture's: the renderer's logical
    // size maps them through the letterbox and the scale.
    void pointer(int x, int y) {
        int w = screen.width(), h = screen.height();
        if (w <= 0 || h <= 0) return;
        bool inside = x >= 0 && y >= 0 && x < w && y < h;
        SDL_ShowCursor(inside ? SDL_DISABLE : SDL_ENABLE);
        x = x < 0 ? 0 : x >= w ? w - 1 : x;
        y = y < 0 ? 0 : y >= h ? h - 1 : y;
        queue.push({Input::Move, false, {}, 0, x, y});
    }

    void screenshot() {
        namespace fs = std::filesystem;
        sim::Picture pic = m_.picture();
        if (pic.text_mode) return;
        std::string name;
        for (int i = 1;; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "shot-%03d.png", i);
            if (!fs::exists(buf)) { name = buf; break; }
        }
        std::string err;
        if (write_png(name, pic, err)) std::fprintf(stderr, "%s: screenshot written to %s\n", name_, name.c_str());
        else std::fprintf(stderr, "%s: %s\n", name_, err.c_str());
    }

    sim::Machine& m_;
    const char* name_;
    std::bitset<SDL_NUM_SCANCODES> keys_;  // down as far as the program knows
    bool buttons_[3] = {false, false, false};
};

// Runs the program to its end or until the host switches the PC off;
// returns the exit status.
int run(sim::Machine& m, sim::Program& prog, PrinterSink& printer, Front& front, const char* name) {
    SessionResult printed;
    uint64_t real0 = real_us(), virt0 = m.now();
    Seen seen;
    auto power_off = [&] {
        prog.kill();
        printer.take(m.printer.take(), printed);
        if (printer.discard())
            std::fprintf(stderr, "%s: switched off in the middle of a printout; it was not written\n", name);
        return 0;
    };
    for (;;) {
        bool running = prog.run_until(sim::InputStatus::next_retrace(m.now()));
        front.queue.new_turn();
        printer.take(m.printer.take(), printed);
        printed.printer.clear();
        if (!running) return prog.status();

        // The window exists while the card is in a graphics mode.
        if (m.mode.graphics && !front.screen.is_open()) {
            std::string err;
            if (!front.screen.open(name, m.mode.width, m.mode.height, err)) {
                std::fprintf(stderr, "%s: cannot open a window (%s); run with --headless (see README)\n", name,
                             err.c_str());
                power_off();
                return 2;
            }
            seen.forget();
            real0 = real_us(), virt0 = m.now();  // opening took real time the PC did not see
        } else if (!m.mode.graphics && front.screen.is_open()) {
            front.release_all();
            front.screen.close();
        }
        if (front.screen.is_open()) {
            if (seen.changed(m)) {
                sim::Picture pic = m.picture();
                front.screen.show(&pic);
            } else if (front.redraw) {
                front.screen.show(nullptr);
            }
            front.redraw = false;
        }

        // Sleep until real time reaches the machine's, waking for input.
        uint64_t due = real0 + (m.now() - virt0);
        for (;;) {
            SDL_Event e;
            while (SDL_PollEvent(&e))
                if (!front.handle(e)) return power_off();
            front.queue.deliver(m);
            uint64_t now = real_us();
            if (now >= due) break;
            uint32_t ms = static_cast<uint32_t>((due - now + 999) / 1000);
            if (!front.screen.is_open()) {
                SDL_Delay(ms);  // no window: waiting on events would poll
            } else if (SDL_WaitEventTimeout(&e, static_cast<int>(ms))) {
                if (!front.handle(e)) return power_off();
            }
        }
        // Far behind (a slow host, a stopped process): the PC's time slips
        // rather than racing to catch up.
        if (uint64_t now = real_us(); now > due + 100000) real0 = now, virt0 = m.now();
    }
}

// A real display: SDL would otherwise settle for its offscreen driver,
// where a window is never seen. SDL_VIDEODRIVER, when set, is obeyed.
bool init_display() {
    if (std::getenv("SDL_VIDEODRIVER")) return SDL_Init(SDL_INIT_VIDEO) == 0;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        std::string d = SDL_GetVideoDriver(i);
        if (d == "offscreen" || d == "dummy" || d == "evdev") continue;
        if (d == "wayland" && !std::getenv("WAYLAND_DISPLAY")) continue;  // would only complain
        SDL_SetHint(SDL_HINT_VIDEODRIVER, d.c_str());
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    }
    return false;
}

}  // namespace

int run_window(sim::Machine& m, sim::Program::Entry entry, const SessionOptions& opt) {
    const char* name = opt.args.empty() ? "tviewtm" : opt.args[0].c_str();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");  // a window, not a game
    if (!init_display()) {
        std::fprintf(stderr, "%s: no display available; run with --headless (see README)\n", name);
        SDL_Quit();
        return 2;
    }
    int status;
    {
        PrinterSink printer(opt);
        if (opt.echo_console)
            m.on_console = [](const char* s, size_t n) { std::fwrite(s, 1, n, stdout); std::fflush(stdout); };
        Front front(m, name);
        sim::Program prog(m, entry, opt.args);
        status = run(m, prog, printer, front, name);
        printer.finish();
        m.on_console = nullptr;
    }
    SDL_Quit();
    return status;
}

}  // namespace host
