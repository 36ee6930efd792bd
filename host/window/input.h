// Where the PC's keys and mouse come from in the window, chosen once for a
// run: the host's keyboard and mouse (and the terminal while no window is
// open), or a script played in real time.
#pragma once
#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/common/terminal.h"
#include "host/common/front.h"
#include "host/headless/session.h"
#include "host/window/screen.h"

namespace host {

class InputSource {
public:
    virtual ~InputSource() = default;

    // The host's keyboard and mouse (the keys the window keeps for itself
    // already taken out): a key by its scancode, a button (0 left, 1 right,
    // 2 middle), wheel notches (up positive), the cursor in window coordinates.
    virtual void key(SDL_Scancode sc, bool down) = 0;
    virtual void button(int b, bool down) = 0;
    virtual void wheel(int notches) = 0;
    virtual void pointer(int wx, int wy) = 0;
    // The window goes away: whatever is held is let go.
    virtual void release_all() = 0;

    // A program in text mode asking the BIOS for a key reads the terminal.
    virtual bool reads_terminal() const = 0;
    virtual void take_terminal() = 0;

    // The run loop's side. A fresh start of the program; the virtual time at
    // which the source next has input of its own (UINT64_MAX: none); what is
    // due by the PC's clock, given.
    enum class Play { On, Over, Failed };
    virtual void start() = 0;
    virtual uint64_t due() const = 0;
    virtual Play play(sim::Machine& m, std::string& error) = 0;
};

// The host's devices: events become the PC's keys and mouse as they come.
class DeviceInput : public InputSource {
public:
    DeviceInput(InputQueue& queue, const WindowScreen& screen, TerminalKeys& term)
        : queue_(queue), screen_(screen), term_(term) {}

    void key(SDL_Scancode sc, bool down) override;
    void button(int b, bool down) override;
    void wheel(int notches) override;
    void pointer(int wx, int wy) override;
    void release_all() override;
    bool reads_terminal() const override { return true; }
    void take_terminal() override;
    void start() override {}
    uint64_t due() const override { return UINT64_MAX; }
    Play play(sim::Machine&, std::string&) override { return Play::On; }

private:
    InputQueue& queue_;
    const WindowScreen& screen_;
    TerminalKeys& term_;
    std::bitset<SDL_NUM_SCANCODES> keys_;  // down as far as the program knows
    bool buttons_[3] = {false, false, false};
};

// A script: its commands at their virtual times; the host's devices reach
// only the window, never the PC.
class ScriptInput : public InputSource {
public:
    explicit ScriptInput(const SessionOptions& opt) : opt_(opt) {}

    void key(SDL_Scancode, bool) override {}
    void button(int, bool) override {}
    void wheel(int) override {}
    void pointer(int, int) override {}
    void release_all() override {}
    bool reads_terminal() const override { return false; }
    void take_terminal() override {}
    void start() override { player_.emplace(opt_); }
    uint64_t due() const override { return player_->due(); }
    Play play(sim::Machine& m, std::string& error) override;

private:
    const SessionOptions& opt_;
    std::optional<ScriptPlayer> player_;
};

std::unique_ptr<InputSource> make_input(const SessionOptions& opt, InputQueue& queue, const WindowScreen& screen,
                                        TerminalKeys& term);

}  // namespace host
