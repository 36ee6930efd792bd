/*
 * Routes the host's SDL events to the window's own keys and to the input source, and keeps the
 * host cursor in step with the PC's pointer. handle ends the run on quit or close, sets redraw for
 * window events that need a repaint, and passes keys, buttons, motion and wheel on. before_turn
 * and after_turn bracket each program turn, so that a pointer the program moved itself drags the
 * host cursor along. A fullscreen switch stores the picture spot under the cursor and sets a
 * deadline. Until that deadline passes, pointer reports are dropped, and settle and placed warp
 * the cursor back to that spot.
 */
#include "host/window/events.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "formats/png.h"
#include "host/common/pacer.h"
#include "host/common/screen_text.h"

namespace host {

bool WindowFront::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                redraw = true;
            // The cursor is hidden only over the picture, so once it leaves the window no motion
            // event would show it again.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED)
                placed();
            else if (e.window.event == SDL_WINDOWEVENT_LEAVE)
                SDL_ShowCursor(SDL_ENABLE);
            break;
        case SDL_KEYDOWN: key_down(e.key); break;
        case SDL_KEYUP: input_->key(e.key.keysym.scancode, false); break;
        case SDL_MOUSEMOTION: pointer(e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Only left, right and middle map to 0, 1 and 2; any other button gets -1 and is
            // dropped.
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b < 0) break;
            // The pointer goes first so that the press lands where the button was clicked.
            pointer(e.button.x, e.button.y);
            input_->button(b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL:
            // A flipped wheel is negated so that up stays positive, as the input source expects.
            input_->wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            break;
        default: break;
    }
    return true;
}

void WindowFront::before_turn() {
    if (m_) mx_ = m_->mouse.x(), my_ = m_->mouse.y();
}

void WindowFront::after_turn() {
    if (!m_ || !screen.is_open() || settling()) return;
    // Host input is delivered before the turn, so a change seen here was made by the program
    // during the turn.
    if (m_->mouse.x() == mx_ && m_->mouse.y() == my_) return;
    // The cursor is pulled along only while it is over this window.
    if (SDL_GetMouseFocus() != screen.window()) return;
    warp_to(m_->mouse.x(), m_->mouse.y());
}

void WindowFront::sync_pointer() {
    int wx, wy;
    if (!screen.is_open() || settling() || !cursor_in_window(wx, wy)) return;
    pointer(wx, wy);
}

void WindowFront::settle() {
    if (!settling()) return;
    // At the deadline, settling() turns false, and the cursor's spot is reported once.
    if (real_us() >= settle_until_) {
        settle_until_ = 0;
        sync_pointer();
        return;
    }
    int wx, wy, px, py;
    // The cursor is warped back if it is off the window or over a different picture pixel than the
    // one kept.
    if (!cursor_in_window(wx, wy) || !screen.to_picture(wx, wy, px, py) || px != keep_x_ || py != keep_y_)
        warp_to(keep_x_, keep_y_);
}

void WindowFront::key_down(const SDL_KeyboardEvent& k) {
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
    input_->key(sc, true);
}

// The window manager may move the cursor with the window when it changes
// size: the spot under it on the picture is what counts.
void WindowFront::toggle_fullscreen() {
    int wx, wy;
    // A second toggle while settling keeps the first spot, which belongs to the picture before
    // either switch.
    if (!settling()) {
        if (m_ && (SDL_GetMouseFocus() == screen.window() || cursor_in_window(wx, wy)))
            keep_x_ = m_->mouse.x(), keep_y_ = m_->mouse.y();
        else
            keep_x_ = -1;
    }
    screen.toggle_fullscreen();
    // keep_x_ of -1 means the cursor was not over the window, so nothing is held. kSettleUs gives
    // 0.4 s.
    if (keep_x_ >= 0) settle_until_ = real_us() + kSettleUs;
}

// The window moved or changed size.
void WindowFront::placed() {
    if (settling()) warp_to(keep_x_, keep_y_);
    else sync_pointer();
}

void WindowFront::warp_to(int px, int py) {
    // A width of 0 means no picture has been shown, so there is no mapping to the window yet.
    if (!screen.is_open() || screen.width() <= 0) return;
    int wx, wy;
    screen.to_window(px, py, wx, wy);
    SDL_WarpMouseInWindow(screen.window(), wx, wy);
}

// The host cursor in window coordinates, if it is over the window.
bool WindowFront::cursor_in_window(int& wx, int& wy) const {
    int gx, gy, x, y, w, h;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(screen.window(), &x, &y);
    SDL_GetWindowSize(screen.window(), &w, &h);
    // The global position works without a motion event. For example, a cursor at 500,300 over a
    // 640x400 window at 400,200 gives 100,100, which is inside.
    wx = gx - x, wy = gy - y;
    return wx >= 0 && wy >= 0 && wx < w && wy < h;
}

void WindowFront::pointer(int wx, int wy) {
    if (settling()) return;  // the switch moves the cursor, not the reader
    input_->pointer(wx, wy);
}

void WindowFront::screenshot() {
    namespace fs = std::filesystem;
    if (!m_) return;
    sim::Picture pic = m_->picture();
    // Text mode has no pixel picture to write.
    if (pic.text_mode) return;
    std::string name;
    for (int i = 1;; ++i) {
        char buf[32];
        // Names are tried from 001 up in the current directory. With shot-001 and shot-002
        // present, shot-003.png is written.
        std::snprintf(buf, sizeof buf, "shot-%03d.png", i);
        if (!fs::exists(buf)) { name = buf; break; }
    }
    std::string err;
    if (write_png(name, pic, err)) std::fprintf(stderr, "%s: screenshot written to %s\n", name_, name.c_str());
    else std::fprintf(stderr, "%s: %s\n", name_, err.c_str());
}

}  // namespace host
