// The emulated PC: its devices, their ports and interrupts, and the clock.
//
// The machine never calls its host. The host pushes input in (keys, mouse,
// time) and pulls output out (picture, printer bytes, console text). The
// program runs against it through platform/pc.h (sim/pc_sim.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "sim/card.h"
#include "sim/clock.h"
#include "sim/drive.h"
#include "sim/idle.h"
#include "sim/keyboard.h"
#include "sim/memory.h"
#include "sim/mouse.h"
#include "sim/picture.h"
#include "sim/printer.h"
#include "sim/record.h"
#include "sim/vga.h"
#include "sim/video_bios.h"

namespace sim {

// Thrown on the program's side when it ends (pc_exit) or is switched off.
struct ProgramExit {
    int status;
};
// The same when the host switches the machine off: it ends every program
// on it, also a parent waiting for a program it started.
struct ProgramKilled : ProgramExit {};

class Machine {
public:
    explicit Machine(Card card = Card::standard());
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // --- the program's side (through pc.h) ---
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t v);
    void interrupt(uint8_t vec, PcRegs& r);
    // The A000h window and the font ROM first: the program's pixels and
    // glyphs go this way.
    uint8_t peek(uint16_t seg, uint16_t off) const {
        if (seg == 0xA000) return vram.read(off);
        if (seg == 0xC000) return mem.rom_read(off);
        return peek_far(seg, off);
    }
    void poke(uint16_t seg, uint16_t off, uint8_t v) {
        if (seg == 0xA000 && vram.fast(off)) {
            vram.put(off, v);
            idle_.wrote();
            return;
        }
        poke_far(seg, off, v);  // a tail call: the fast path saves no registers
    }
    void cli() { interrupts_on = false; idle_.disturb(); }
    void sti() { interrupts_on = true; idle_.disturb(); }
    // The program did something a polling loop does not (read a file, write
    // to the console): no idle turn spans it.
    void disturb() { idle_.disturb(); }
    void console_write(const char* s, size_t n);
    int getch();

    // Advances virtual time by `us`, servicing timed devices; when time
    // reaches the host's limit, hands control to the host. Every access
    // ticks before it takes effect, so the host's input falls between two
    // of the program's accesses, never inside one.
    void tick(uint64_t us);

    // --- the host's side ---
    uint64_t now() const { return clock.now; }
    // Power-on state: memory, card, devices and clock as when switched on,
    // with `card` in the slot. The drive and the host's hooks stay.
    void reset(Card card = Card::standard());

    // While the program polls and nothing it reads can change before a known
    // moment (a retrace edge, the host's limit, a key repeat, a printer
    // ready, the end of a wait), the clock moves on by whole turns of its
    // loop: the program sees the same values at the same virtual times, only
    // sooner. Off, every access is simulated one by one.
    bool idle_skip = true;
    uint64_t skipped_us = 0;  // virtual time passed over so far
    // The program only polls the keyboard and the mouse: until the host
    // gives it input, running it changes nothing (sim/idle.h).
    bool waits_for_input() const { return idle_.waits_for_input(); }
    // The program only waits, and the machine's next timed event that ends
    // the wait (a key's repeat, the end of a BIOS wait) is at this virtual
    // time: until then, or until input, running it changes nothing.
    // UINT64_MAX while only input can end the wait; 0 while it is busy.
    uint64_t quiet_until() const { return idle_.quiet_until() > clock.now ? idle_.quiet_until() : 0; }
    Picture picture() const;
    // The console text written since the last call.
    std::string take_console() { std::string s; s.swap(console_); return s; }
    // The host's hand-over point: called on the program's thread when time
    // reaches `limit`. Unset, the program runs on without stopping.
    uint64_t limit = UINT64_MAX;
    std::function<void()> on_limit;

    Clock clock;
    Record record;
    VideoMemory vram;
    Memory mem;
    Dac dac;
    InputStatus status;
    AttributeController attr;
    DisplayMode mode;
    VideoBios video_bios;
    Keyboard keyboard;
    MouseDriver mouse;
    Printer printer;
    Drive drive;
    bool interrupts_on = true;
    // The program's open files: DOS closes them when it ends, and so do we.
    std::vector<PcFile*> open_files;
    // The program files a program may start (pc_exec), by their names in
    // capitals ("TVIEWTM.EXE"): the host's own programs, as if on the drive.
    std::map<std::string, int (*)(int, char**)> programs;

private:
    // Out of line, so that the window path stays small enough to inline.
    uint8_t peek_far(uint16_t seg, uint16_t off) const;
    void poke_far(uint16_t seg, uint16_t off, uint8_t v);
    void service_timers();
    void polled(uint16_t where, uint8_t value, const PcRegs* in, const PcRegs* out);
    void skip_turns(int period);
    uint64_t wake_time() const;
    void wait_until(uint64_t end, uint64_t step, bool (*done)(const Machine&), bool for_key);
    IdleDetector idle_;
    std::string console_;
};

// Closes the files the program on `m` left open (sim/pc_sim.cpp), those
// from the `from`th on: a program started by another closes only its own.
void close_files(Machine& m, size_t from = 0);

// The machine the program's pc.h calls go to.
inline Machine* g_current_machine = nullptr;
inline Machine* current_machine() { return g_current_machine; }
inline void set_current_machine(Machine* m) { g_current_machine = m; }

}  // namespace sim
