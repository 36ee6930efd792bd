// The emulated PC: its devices, their ports and interrupts, and the clock.
//
// The machine never calls its host. The host pushes input in (keys, mouse,
// time) and pulls output out (picture, printer bytes, console text). The
// program runs against it through platform/pc.h (sim/pc_sim.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "sim/card.h"
#include "sim/clock.h"
#include "sim/drive.h"
#include "sim/keyboard.h"
#include "sim/memory.h"
#include "sim/mouse.h"
#include "sim/printer.h"
#include "sim/record.h"
#include "sim/vga.h"
#include "sim/video_bios.h"

namespace sim {

// What the monitor shows at one moment.
struct Picture {
    bool text_mode = true;
    bool blanked = false;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;      // width * height palette indices
    std::array<uint8_t, 768> dac{};   // 6-bit components
};

// Thrown on the program's side when it ends (pc_exit) or is switched off.
struct ProgramExit {
    int status;
};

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
    uint8_t peek(uint16_t seg, uint16_t off) const { return mem.read(Memory::linear(seg, off)); }
    void poke(uint16_t seg, uint16_t off, uint8_t v) { mem.write(Memory::linear(seg, off), v); }
    void cli() { interrupts_on = false; }
    void sti() { interrupts_on = true; }
    void console_write(const char* s, size_t n);
    int getch();

    // Advances virtual time by `us`, servicing timed devices; when time
    // reaches the host's limit, hands control to the host.
    void tick(uint64_t us);

    // --- the host's side ---
    uint64_t now() const { return clock.now; }
    Picture picture() const;
    std::string take_console() { std::string s; s.swap(console_); return s; }
    // The host's hand-over point: called on the program's thread when time
    // reaches `limit`. Unset, the program runs on without stopping.
    uint64_t limit = UINT64_MAX;
    std::function<void()> on_limit;
    // Called with each piece of console text as it is written.
    std::function<void(const char*, size_t)> on_console;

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

private:
    void service_timers();
    std::string console_;
};

// Closes the files the program on `m` left open (sim/pc_sim.cpp).
void close_files(Machine& m);

// The machine the program's pc.h calls go to.
Machine* current_machine();
void set_current_machine(Machine* m);

}  // namespace sim
