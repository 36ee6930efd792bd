// What the fronts that run in real time (the window, the web page) share:
// input held back until the program can see it, the test whether a retrace
// shows anything new, and when the program may be left alone.
#pragma once
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "host/common/keys.h"
#include "sim/machine.h"

namespace host {

// One change at the keyboard or the mouse, in the order the host saw it.
struct Input {
    enum Kind { Key, Button, Move } kind = Move;
    bool down = false;
    PcKey key;
    int button = 0;
    int x = 0, y = 0;
};

// Host input waits here until the program can see it. A program that polls
// port 60h or INT 33h sees levels, not events: a key or button that changed
// once since the program last ran waits for the program's next turn before
// it changes again (a release after a press, a press after a release: a tap
// on a touch screen is exactly such a pair), and all behind it waits too.
class InputQueue {
public:
    void push(const Input& in) { q_.push_back(in); ++pushed_; }
    void new_turn() { changed_.reset(); }
    void clear() { q_.clear(); changed_.reset(); }
    bool empty() const { return q_.empty(); }
    // Inputs pushed so far: a front asleep sees whether any came.
    uint64_t pushed() const { return pushed_; }
    void deliver(sim::Machine& m) {
        while (!q_.empty()) {
            const Input& in = q_.front();
            if (in.kind == Input::Move) {
                m.mouse.move_to(in.x, in.y);
            } else {
                size_t id = in.kind == Input::Key ? (in.key.make | (in.key.extended ? 0x80u : 0u))
                                                  : 0x100u + static_cast<size_t>(in.button);
                if (changed_[id]) return;
                changed_[id] = true;
                if (in.kind == Input::Button) m.mouse.button(in.button, in.down);
                else if (in.down) m.keyboard.press(in.key.make, in.key.extended, m.now());
                else m.keyboard.release(in.key.make, in.key.extended, m.now());
            }
            q_.pop_front();
        }
    }

private:
    std::deque<Input> q_;
    std::bitset<0x108> changed_;  // changed since the program last ran
    uint64_t pushed_ = 0;
};

// When a front may stop running the program: the machine says that it only
// waits (sim/idle.h), nothing waits in the queue, and the last two turns
// showed nothing new. Until input comes or the machine's next timed event,
// a turn would change nothing; the front sleeps instead, its program parked.
class IdleWatch {
public:
    // After a turn that showed nothing new (`silent`) or did: the virtual
    // time up to which the front may sleep (UINT64_MAX: until input), or 0.
    uint64_t after_turn(bool silent, const sim::Machine& m, const InputQueue& q) {
        uint64_t until = silent && was_silent_ && q.empty() ? m.quiet_until() : 0;
        was_silent_ = silent;
        return until;
    }

private:
    bool was_silent_ = false;
};

// What the monitor last showed, to tell whether a new frame differs: the
// card's state behind the picture, compared before a picture is made.
class Seen {
public:
    bool changed(const sim::Machine& m) {
        const auto& v = m.vram.bytes();
        size_t n = std::min(v.size(), static_cast<size_t>(m.mode.pitch) * m.mode.height);
        bool same = valid_ && graphics_ == m.mode.graphics && blanked_ == m.attr.blanked() &&
                    w_ == m.mode.width && h_ == m.mode.height && pitch_ == m.mode.pitch &&
                    dac_ == m.dac.palette() && vram_.size() == n && same_bytes(vram_.data(), v.data(), n);
        if (same) return false;
        valid_ = true;
        graphics_ = m.mode.graphics;
        blanked_ = m.attr.blanked();
        w_ = m.mode.width, h_ = m.mode.height, pitch_ = m.mode.pitch;
        dac_ = m.dac.palette();
        vram_.assign(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
        return true;
    }
    void forget() { valid_ = false; }

private:
    // Eight bytes at a time: a byte loop, as std::equal becomes in
    // WebAssembly, took most of an idle frame there.
    static bool same_bytes(const uint8_t* a, const uint8_t* b, size_t n) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return false;
        }
        for (; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    bool valid_ = false, graphics_ = false, blanked_ = false;
    uint16_t w_ = 0, h_ = 0, pitch_ = 0;
    std::array<uint8_t, 768> dac_{};
    std::vector<uint8_t> vram_;
};

}  // namespace host
