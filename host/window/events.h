// The window's events: SDL's events to the input source, the keys the
// window keeps for itself (Alt+Enter, F5, F12, Ctrl+C), and the host cursor
// kept on the PC's pointer.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>

#include "host/common/front.h"
#include "host/window/input.h"
#include "host/window/screen.h"

namespace host {

class WindowFront {
public:
    // The input source is chosen here, once: the script's when the options
    // carry one, else the host's devices (with `term` for text mode).
    WindowFront(const char* name, const SessionOptions& opt, TerminalKeys& term)
        : name_(name), input_(make_input(opt, queue, screen, term)) {}

    void attach(sim::Machine* m) { m_ = m; }
    InputSource& input() { return *input_; }

    // False when the host asks to switch the PC off.
    bool handle(const SDL_Event& e);

    // Before the program's turn: where the driver's pointer is after all
    // the host told it. After the turn: a pointer the program moved itself
    // (INT 33h) takes the host cursor along while it is over the window.
    void before_turn();
    void after_turn();

    // The host cursor's picture position given to the PC now (a new PC,
    // a window that moved or changed its size under a still cursor).
    void sync_pointer();

    // Called every host pass: while the switch to or from fullscreen
    // settles, the cursor is held on the picture spot it had before.
    void settle();
    // A switch to or from fullscreen is settling: the cursor is held each frame.
    bool settling() const { return settle_until_ != 0; }

    WindowScreen screen;
    InputQueue queue;
    bool redraw = false;
    bool restart = false;

private:
    void key_down(const SDL_KeyboardEvent& k);
    void toggle_fullscreen();
    void placed();
    void warp_to(int px, int py);
    bool cursor_in_window(int& wx, int& wy) const;
    void pointer(int wx, int wy);
    void screenshot();

    static constexpr uint64_t kSettleUs = 400000;
    sim::Machine* m_ = nullptr;
    const char* name_;
    std::unique_ptr<InputSource> input_;
    int mx_ = 0, my_ = 0;            // the driver's pointer before the turn
    int keep_x_ = -1, keep_y_ = -1;  // held through a fullscreen switch
    uint64_t settle_until_ = 0;
};

}  // namespace host
