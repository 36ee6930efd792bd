// The window onto the emulated PC. SDL2 shows what the card scans out and
// feeds host keys and the pointer in; virtual time follows real time: the
// program runs one frame at a time, up to the next vertical retrace, then
// the host presents, takes input and sleeps until real time catches up.
#include <SDL.h>
#include <langinfo.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/common/front.h"
#include "host/common/keys.h"
#include "host/common/pacer.h"
#include "formats/png.h"
#include "host/cli/printer_sink.h"
#include "host/common/scaling.h"
#include "host/cli/terminal.h"
#include "host/window/window.h"

namespace host {

namespace {

// SDL's scancodes are the USB usages the key table is written in.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_F1 == 58 &&
              SDL_SCANCODE_NONUSHASH == 50 && SDL_SCANCODE_KP_ENTER == 88 && SDL_SCANCODE_INTERNATIONAL3 == 137 &&
              SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_RGUI == 231);

PcKey make_code(SDL_Scancode sc) {
    const KeyRow* r = key_by_usb(sc);
    return r ? r->key : PcKey{};
}

// A real display: SDL would otherwise settle for its offscreen driver,
// where a window is never seen. SDL_VIDEODRIVER, when set, is obeyed.
bool init_display() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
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

// The host window, its renderer and the texture the picture goes into.
// The picture is placed by fit_picture: whole multiples in a window; in
// fullscreen, sharp up to a whole multiple, then smoothly down to fill the
// screen's height.
class Screen {
public:
    ~Screen() { close(); }

    bool open(const std::string& title, int w, int h, int scale, std::string& error) {
        win_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * scale, h * scale,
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
        if (big_) SDL_DestroyTexture(big_);
        if (tex_) SDL_DestroyTexture(tex_);
        if (ren_) SDL_DestroyRenderer(ren_);
        if (win_) SDL_DestroyWindow(win_);
        big_ = nullptr, tex_ = nullptr, ren_ = nullptr, win_ = nullptr;
        tw_ = th_ = bw_ = bh_ = 0;
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
    }

    bool is_open() const { return win_ != nullptr; }
    SDL_Window* window() const { return win_; }
    int width() const { return tw_; }
    int height() const { return th_; }
    bool fullscreen() const { return win_ && (SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN_DESKTOP); }

    // A new picture, or nullptr to show the last one again.
    void show(const sim::Picture* p) {
        if (p) {
            if (p->width != tw_ || p->height != th_) {
                if (tex_) SDL_DestroyTexture(tex_);
                tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, p->width,
                                         p->height);
                if (tex_) SDL_SetTextureScaleMode(tex_, SDL_ScaleModeNearest);
                tw_ = p->width, th_ = p->height;
            }
            uint32_t pal[256];
            std::array<Rgb, 256> rgb = dac_palette_rgb(p->dac);
            for (int i = 0; i < 256; ++i)
                pal[i] = 0xFF000000u | uint32_t{rgb[i].r} << 16 | uint32_t{rgb[i].g} << 8 | rgb[i].b;
            argb_.resize(p->pixels.size());
            for (size_t i = 0; i < argb_.size(); ++i) argb_[i] = pal[p->pixels[i]];
            if (tex_) SDL_UpdateTexture(tex_, nullptr, argb_.data(), tw_ * 4);
        }
        SDL_SetRenderTarget(ren_, nullptr);
        SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
        SDL_RenderClear(ren_);
        if (tex_) {
            Fit f = fit();
            SDL_Rect dst{f.x, f.y, f.w, f.h};
            if (f.smooth && enlarge(f.whole)) {
                SDL_RenderCopy(ren_, big_, nullptr, &dst);
            } else {
                SDL_RenderCopy(ren_, tex_, nullptr, &dst);
            }
        }
        SDL_RenderPresent(ren_);
    }

    void toggle_fullscreen() {
        SDL_SetWindowFullscreen(win_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // Window coordinates (as events give them) to the picture and back.
    bool to_picture(int wx, int wy, int& px, int& py) const {
        double sx, sy;
        ratio(sx, sy);
        return output_to_picture(fit(), tw_, th_, wx * sx, wy * sy, px, py);
    }
    void to_window(int px, int py, int& wx, int& wy) const {
        double sx, sy, ox, oy;
        ratio(sx, sy);
        picture_to_output(fit(), tw_, th_, px, py, ox, oy);
        wx = static_cast<int>(ox / sx);
        wy = static_cast<int>(oy / sy);
    }

private:
    Fit fit() const {
        int ow = 0, oh = 0;
        if (ren_) SDL_GetRendererOutputSize(ren_, &ow, &oh);
        return fit_picture(ow, oh, tw_, th_, fullscreen());
    }
    // Output pixels per window unit (more than 1 on a high-density display).
    void ratio(double& sx, double& sy) const {
        int ow = 1, oh = 1, ww = 1, wh = 1;
        if (ren_) SDL_GetRendererOutputSize(ren_, &ow, &oh);
        if (win_) SDL_GetWindowSize(win_, &ww, &wh);
        sx = ww > 0 && ow > 0 ? static_cast<double>(ow) / ww : 1.0;
        sy = wh > 0 && oh > 0 ? static_cast<double>(oh) / wh : 1.0;
    }
    // The picture drawn sharp at k times into big_, for a smooth downscale.
    bool enlarge(int k) {
        int bw = tw_ * k, bh = th_ * k;
        if (!SDL_RenderTargetSupported(ren_)) return false;
        if (!big_ || bw != bw_ || bh != bh_) {
            if (big_) SDL_DestroyTexture(big_);
            big_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, bw, bh);
            if (!big_) return false;
            SDL_SetTextureScaleMode(big_, SDL_ScaleModeLinear);
            bw_ = bw, bh_ = bh;
        }
        if (SDL_SetRenderTarget(ren_, big_) != 0) return false;
        SDL_RenderCopy(ren_, tex_, nullptr, nullptr);
        SDL_SetRenderTarget(ren_, nullptr);
        return true;
    }

    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    SDL_Texture* tex_ = nullptr;
    SDL_Texture* big_ = nullptr;
    int tw_ = 0, th_ = 0, bw_ = 0, bh_ = 0;
    std::vector<uint32_t> argb_;
};

uint64_t real_us() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// The front-end: turns host events into input for the machine, keeps the
// keys that belong to it (Alt+Enter, F5, F12) to itself, and keeps the host
// cursor and the PC's mouse on the same spot of the picture.
class Front {
public:
    explicit Front(const char* name) : name_(name) {}

    void attach(sim::Machine* m) { m_ = m; }

    // False when the host asks to switch the PC off.
    bool handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: return false;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                    redraw = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED)
                    placed();
                else if (e.window.event == SDL_WINDOWEVENT_LEAVE)
                    SDL_ShowCursor(SDL_ENABLE);
                break;
            case SDL_KEYDOWN: key_down(e.key); break;
            case SDL_KEYUP: {
                if (scripted) break;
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
                if (scripted) break;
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
            case SDL_MOUSEWHEEL: {
                if (scripted) break;
                // A notch is a page: the key the reader would press, typed.
                int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                PcKey k = named_key(y > 0 ? "pgup" : "pgdn");
                for (int n = y < 0 ? -y : y; n > 0; --n) {
                    queue.push({Input::Key, true, k, 0, 0, 0});
                    queue.push({Input::Key, false, k, 0, 0, 0});
                }
                break;
            }
            default: break;
        }
        return true;
    }

    // Keys typed on the terminal while no window is open.
    void type(const std::vector<Stroke>& strokes) {
        for (const Stroke& s : strokes) {
            PcKey shift = named_key("lshift"), k = s.key;
            if (s.shift) queue.push({Input::Key, true, shift, 0, 0, 0});
            queue.push({Input::Key, true, k, 0, 0, 0});
            queue.push({Input::Key, false, k, 0, 0, 0});
            if (s.shift) queue.push({Input::Key, false, shift, 0, 0, 0});
        }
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

    // Before the program's turn: where the driver's pointer is after all
    // the host told it. After the turn: a pointer the program moved itself
    // (INT 33h) takes the host cursor along while it is over the window.
    void before_turn() {
        if (m_) mx_ = m_->mouse.x(), my_ = m_->mouse.y();
    }
    void after_turn() {
        if (!m_ || !screen.is_open() || settling()) return;
        if (m_->mouse.x() == mx_ && m_->mouse.y() == my_) return;
        if (SDL_GetMouseFocus() != screen.window()) return;
        warp_to(m_->mouse.x(), m_->mouse.y());
    }

    // The host cursor's picture position given to the PC now (a new PC,
    // a window that moved or changed its size under a still cursor).
    void sync_pointer() {
        int wx, wy;
        if (!screen.is_open() || settling() || !cursor_in_window(wx, wy)) return;
        pointer(wx, wy);
    }

    // Called every host pass: while the switch to or from fullscreen
    // settles, the cursor is held on the picture spot it had before.
    void settle() {
        if (!settling()) return;
        if (real_us() >= settle_until_) {
            settle_until_ = 0;
            sync_pointer();
            return;
        }
        int wx, wy, px, py;
        if (!cursor_in_window(wx, wy) || !screen.to_picture(wx, wy, px, py) || px != keep_x_ || py != keep_y_)
            warp_to(keep_x_, keep_y_);
    }

    Screen screen;
    InputQueue queue;
    bool redraw = false;
    bool restart = false;
    bool scripted = false;  // the PC's keys and mouse come from the script alone

private:
    void key_down(const SDL_KeyboardEvent& k) {
        if (k.repeat) return;  // the emulated keyboard repeats by itself
        SDL_Scancode sc = k.keysym.scancode;
        if (sc == SDL_SCANCODE_F12) { screenshot(); return; }
        if (sc == SDL_SCANCODE_F5) { restart = true; return; }
        if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && (k.keysym.mod & KMOD_ALT)) {
            toggle_fullscreen();
            return;
        }
        PcKey mk = make_code(sc);
        if (scripted || !mk.make || sc >= SDL_NUM_SCANCODES || keys_[sc]) return;
        keys_[sc] = true;
        queue.push({Input::Key, true, mk, 0, 0, 0});
    }

    // The window manager may move the cursor with the window when it
    // changes size: the spot under it on the picture is what counts.
    void toggle_fullscreen() {
        int wx, wy;
        if (!settling()) {
            if (m_ && (SDL_GetMouseFocus() == screen.window() || cursor_in_window(wx, wy)))
                keep_x_ = m_->mouse.x(), keep_y_ = m_->mouse.y();
            else
                keep_x_ = -1;
        }
        screen.toggle_fullscreen();
        if (keep_x_ >= 0) settle_until_ = real_us() + kSettleUs;
    }

    // The window moved or changed size.
    void placed() {
        if (settling()) warp_to(keep_x_, keep_y_);
        else sync_pointer();
    }

    bool settling() const { return settle_until_ != 0; }

    void warp_to(int px, int py) {
        if (!screen.is_open() || screen.width() <= 0) return;
        int wx, wy;
        screen.to_window(px, py, wx, wy);
        SDL_WarpMouseInWindow(screen.window(), wx, wy);
    }

    // The host cursor in window coordinates, if it is over the window.
    bool cursor_in_window(int& wx, int& wy) const {
        int gx, gy, x, y, w, h;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(screen.window(), &x, &y);
        SDL_GetWindowSize(screen.window(), &w, &h);
        wx = gx - x, wy = gy - y;
        return wx >= 0 && wy >= 0 && wx < w && wy < h;
    }

    void pointer(int wx, int wy) {
        if (settling() || scripted) return;  // the switch moves the cursor, not the reader
        int x, y;
        if (screen.width() <= 0 || screen.height() <= 0) return;
        bool inside = screen.to_picture(wx, wy, x, y);
        SDL_ShowCursor(inside ? SDL_DISABLE : SDL_ENABLE);
        queue.push({Input::Move, false, {}, 0, x, y});
    }

    void screenshot() {
        namespace fs = std::filesystem;
        if (!m_) return;
        sim::Picture pic = m_->picture();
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

    static constexpr uint64_t kSettleUs = 400000;
    sim::Machine* m_ = nullptr;
    const char* name_;
    std::bitset<SDL_NUM_SCANCODES> keys_;  // down as far as the program knows
    bool buttons_[3] = {false, false, false};
    int mx_ = 0, my_ = 0;                  // the driver's pointer before the turn
    int keep_x_ = -1, keep_y_ = -1;        // held through a fullscreen switch
    uint64_t settle_until_ = 0;
};

// What run_window needs across the program's restarts.
struct Host {
    const SessionOptions& opt;
    const char* name;
    std::string title;
    int scale = 1;
    bool scale_checked = false;
    PrinterSink printer;
    ConsoleEcho echo;
    TerminalKeys term;
    Front front;
    explicit Host(const SessionOptions& o, const char* n) : opt(o), name(n), printer(o), front(n) {}
};

// Opens the window at the program's first graphics mode: SDL and the
// display are needed only then, so a program in text mode runs on a
// terminal without either.
bool open_window(Host& h, const sim::Machine& m) {
    if (!init_display()) {
        std::fprintf(stderr, "%s: no display available; run with --headless (see man tviewtm)\n", h.name);
        return false;
    }
    if (!h.scale_checked) {
        SDL_Rect r{};
        bool known = SDL_GetDisplayUsableBounds(0, &r) == 0;
        std::string msg;
        window_scale(std::getenv("TVIEWTM_SCALE"), m.mode.width, m.mode.height, known ? r.w : 0,
                     known ? r.h : 0, h.scale, msg);
        if (!msg.empty()) std::fprintf(stderr, "%s: %s\n", h.name, msg.c_str());
        h.scale_checked = true;
    }
    std::string err;
    if (!h.front.screen.open(h.title, m.mode.width, m.mode.height, h.scale, err)) {
        std::fprintf(stderr, "%s: cannot open a window (%s); run with --headless (see man tviewtm)\n", h.name,
                     err.c_str());
        return false;
    }
    return true;
}

enum class End { Exited, Restart, Off, Failed, ScriptError, ScriptEnd };

// The machine's output after each turn: notes and console text to the
// terminal, printer bytes to their files.
void take_output(Host& h, sim::Machine& m, SessionResult& out) {
    pull_output(m, h.opt, h.opt.echo_console ? &h.echo : nullptr, out);
    h.printer.take(m.printer.take(), out);
    out = SessionResult{};
}

// Runs the program until it ends, the host switches the PC off, F5 asks
// for a fresh start, or the script (played from its start) ends.
End run(Host& h, sim::Machine& m, sim::Program& prog, SessionResult& result) {
    SessionResult printed;
    ScriptPlayer play(h.opt);
    const bool scripted = h.opt.scripted;
    Front& front = h.front;
    Pacer pace;
    pace.start(real_us(), m.now());
    uint64_t asks = m.keyboard.asks();
    bool had_graphics = false;  // a window kept over F5 waits for the new program's mode
    Seen seen;
    auto stop = [&](End how) {
        prog.kill();
        take_output(h, m, printed);
        // As headless: a script's end leaves the last printout to be written.
        if (how == End::ScriptError) h.printer.discard();
        else if (how != End::ScriptEnd && h.printer.discard())
            std::fprintf(stderr, "%s: %s in the middle of a printout; it was not written\n", h.name,
                         how == End::Restart ? "started again" : "switched off");
        result.status = how == End::Failed ? 2 : 0;
        if (how == End::ScriptEnd) result.end = SessionResult::StillRunning;
        return how;
    };
    // The script's commands before its first wait, then each when its time comes.
    auto play_due = [&] {
        while (scripted && m.now() >= play.due()) {
            if (play.over()) return stop(End::ScriptEnd);
            if (!play.advance(m, {}, result.error)) {
                result.end = SessionResult::Error;
                return stop(End::ScriptError);
            }
        }
        return End::Exited;
    };
    if (End how = play_due(); how != End::Exited) return how;
    for (;;) {
        front.before_turn();
        uint64_t until = sim::InputStatus::next_retrace(m.now());
        bool running = prog.run_until(scripted ? std::min(until, play.due()) : until);
        front.queue.new_turn();
        take_output(h, m, printed);
        if (!running) {
            result.status = prog.status();
            return End::Exited;
        }
        if (End how = play_due(); how != End::Exited) return how;
        front.after_turn();

        // The window exists while the card is in a graphics mode.
        had_graphics = had_graphics || m.mode.graphics;
        if (m.mode.graphics && !front.screen.is_open()) {
            h.term.restore();
            if (!open_window(h, m)) return stop(End::Failed);
            front.sync_pointer();
            seen.forget();
            pace.start(real_us(), m.now());  // opening took real time the PC did not see
        } else if (!m.mode.graphics && front.screen.is_open() && had_graphics) {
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
        // A program in text mode asking the BIOS for a key reads the terminal.
        bool wants_key = !scripted && !m.mode.graphics && m.keyboard.asks() != asks;
        asks = m.keyboard.asks();

        // Sleep until real time reaches the machine's, waking for input.
        uint64_t due = pace.real_due(m.now());
        for (;;) {
            SDL_Event e;
            if (SDL_WasInit(SDL_INIT_VIDEO))
                while (SDL_PollEvent(&e))
                    if (!front.handle(e)) return stop(End::Off);
            if (front.restart) return stop(End::Restart);
            if (wants_key && !front.screen.is_open()) front.type(h.term.read());
            front.settle();
            front.queue.deliver(m);
            uint64_t now = real_us();
            if (now >= due) break;
            int ms = static_cast<int>((due - now + 999) / 1000);
            if (!front.screen.is_open()) {
                if (wants_key) h.term.wait(ms);  // no window: waiting on events would poll
                else SDL_Delay(static_cast<uint32_t>(ms));
            } else if (SDL_WaitEventTimeout(&e, ms)) {
                if (!front.handle(e)) return stop(End::Off);
            }
        }
        pace.slip(real_us(), m.now());
    }
}

}  // namespace

SessionResult run_window(sim::Machine& first, sim::Program::Entry entry, const SessionOptions& opt) {
    const char* name = opt.args.empty() ? "tviewtm" : opt.args[0].c_str();
    SessionResult result;
    if (const char* s = std::getenv("TVIEWTM_SCALE")) {
        int scale;
        std::string msg;
        if (!window_scale(s, 1, 1, 0, 0, scale, msg)) {
            std::fprintf(stderr, "%s: %s\n", name, msg.c_str());
            result.status = 2;
            return result;
        }
    }
    // The title is UTF-8 ("—"): SDL hands it to X11 as such only under a
    // UTF-8 locale, not the C library's default "C".
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");  // a window, not a game
    {
        Host h(opt, name);
        h.front.scripted = opt.scripted;
        // "tviewtm — ARTICLE.TXT": the program and its first argument.
        h.title = name;
        if (opt.args.size() > 1) h.title += " \xE2\x80\x94 " + opt.args[1];
        // F5 starts the program again on a fresh PC with the same drive.
        std::unique_ptr<sim::Machine> fresh;
        sim::Machine* m = &first;
        for (;;) {
            h.front.attach(m);
            h.front.queue.clear();
            h.front.restart = false;
            End end;
            {
                sim::Program prog(*m, entry, opt.args);
                h.front.sync_pointer();
                h.front.queue.deliver(*m);
                result = SessionResult{};
                end = run(h, *m, prog, result);
            }
            h.front.attach(nullptr);
            if (end != End::Restart) break;
            auto next = std::make_unique<sim::Machine>(first.video_bios.card());
            next->drive = first.drive;
            fresh = std::move(next);
            m = fresh.get();
        }
        h.printer.finish();
        h.echo.end();
        h.term.restore();
        h.front.screen.close();
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_Quit();
    return result;
}

}  // namespace host
