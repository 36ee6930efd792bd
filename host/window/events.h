// The window's input: SDL's events as the PC's keys and mouse, and the host
// cursor kept on the PC's pointer.
#pragma once
#include <SDL.h>

#include <bitset>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/png.h"
#include "host/common/terminal.h"
#include "host/common/front.h"
#include "host/common/keys.h"
#include "host/common/pacer.h"
#include "host/common/screen_text.h"
#include "host/window/screen.h"

namespace host {

// SDL's scancodes are the USB usages the key table is written in.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_F1 == 58 &&
              SDL_SCANCODE_NONUSHASH == 50 && SDL_SCANCODE_KP_ENTER == 88 && SDL_SCANCODE_INTERNATIONAL3 == 137 &&
              SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_RGUI == 231);

inline PcKey make_code(SDL_Scancode sc) {
    const KeyRow* r = key_by_usb(sc);
    return r ? r->key : PcKey{};
}

// The front-end: turns host events into input for the machine, keeps the
// keys that belong to it (Alt+Enter, F5, F12) to itself, and keeps the host
// cursor and the PC's mouse on the same spot of the picture.
class WindowFront {
public:
    explicit WindowFront(const char* name) : name_(name) {}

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
        const PcKey shift = named_key("lshift");
        for (const Stroke& s : strokes) {
            const PcKey k = s.key;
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

    WindowScreen screen;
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
        // Ctrl+C copies the screen's text; the PC gets the keys as ever.
        if (sc == SDL_SCANCODE_C && (k.keysym.mod & KMOD_CTRL) && m_)
            SDL_SetClipboardText(host::screen_text(m_->picture()).c_str());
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

}  // namespace host
