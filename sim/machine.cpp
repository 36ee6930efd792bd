#include "sim/machine.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

// Calls that only read, or set what they set the turn before: a polling
// loop may make them.
bool pure_call(uint8_t vec, const PcRegs& r) {
    uint8_t ah = static_cast<uint8_t>(r.ax >> 8);
    switch (vec) {
        case 0x10: return r.ax == 0x4F05 || r.ax == 0x4F03 || ah == 0x0F;
        case 0x15: return ah == 0x86;
        case 0x16: return ah == 0x01 || ah == 0x11;
        case 0x33: return r.ax == 0x0003;
        default: return false;
    }
}

}  // namespace

Machine::Machine(Card card)
    : vram(card.memory_bytes),
      mem(vram),
      video_bios(std::move(card), mem, vram, dac, attr, mode),
      keyboard(mem) {}

Machine::~Machine() { close_files(*this); }

void Machine::reset(Card card) {
    close_files(*this);
    clock = {};
    record.clear();
    vram.reset(card.memory_bytes);
    mem.reset();
    dac = Dac();
    status = {};
    attr = {};
    mode = {};
    video_bios.reset(std::move(card));
    keyboard.reset();
    mouse = {};
    printer = {};
    interrupts_on = true;
    console_.clear();
    idle_.forget();
    vram.slow_writes(false);
    skipped_us = 0;
}

uint8_t Machine::peek_far(uint16_t seg, uint16_t off) const { return mem.read(Memory::linear(seg, off)); }
void Machine::poke_far(uint16_t seg, uint16_t off, uint8_t v) {
    idle_.wrote(seg, off, v);
    if (seg == 0xA000) vram.write(off, v);
    else mem.write(Memory::linear(seg, off), v);
}

void Machine::tick(uint64_t us) {
    clock.now += us;
    service_timers();
    if (clock.now >= limit && on_limit) {
        on_limit();
        idle_.disturb();  // the host may have pushed input
    }
}

void Machine::service_timers() {
    if (keyboard.next_event() <= clock.now) {
        keyboard.advance(clock.now);
        idle_.disturb();
    }
}

// The earliest moment something outside the program can change what it
// reads: the host's next turn or the keyboard's next repeat.
uint64_t Machine::wake_time() const {
    return std::min(limit, keyboard.next_event());
}

void Machine::polled(uint16_t where, uint8_t value, const PcRegs* in, const PcRegs* out) {
    if (!idle_skip) return;
    IdleDetector::Access a{where, value, 0, {}, {}};
    if (in) a.in = *in, a.out = *out;
    if (int period = idle_.note(a, clock.now)) skip_turns(period);
    vram.slow_writes(idle_.watching());  // watched writes go through the log
}

// The last turns of `period` accesses were alike. Each further turn takes as
// long and, until the first moment a value read in it could change, sees the
// same: move on by as many whole turns as end before that moment, so the
// program's next access falls exactly where it would have.
void Machine::skip_turns(int period) {
    uint64_t last = idle_.time(0);
    uint64_t turn = last - idle_.time(period);
    if (turn == 0 || idle_.time(period) - idle_.time(2 * period) != turn) return;
    uint64_t first = idle_.time(period - 1);  // the last turn's first access
    uint64_t wake = wake_time();
    bool input_only = true;
    for (int k = 0; k < period; ++k) {
        const IdleDetector::Access& a = idle_.access(k);
        uint16_t w = a.where;
        if (w == 0x3DA) wake = std::min(wake, InputStatus::next_edge(first));
        if (w == 0x379 && printer.busy_until() > first) wake = std::min(wake, printer.busy_until());
        input_only = input_only && !a.wrote && (w == 0x60 || w == 0x100 + 0x16 || w == 0x100 + 0x33);  // port 60h, INT 16h, INT 33h
    }
    if (wake == UINT64_MAX || wake <= last + turn) return;  // never: as slow as ever
    uint64_t skip = (wake - 1 - last) / turn * turn;
    clock.now += skip;
    skipped_us += skip;
    idle_.forget();
    if (input_only) idle_.quiet_until(keyboard.next_event());  // a held key's repeat is new input
}

// A BIOS wait in steps of `step` until `end` or until `done`: steps in which
// nothing can happen are passed over together. A wait for a key ends with
// input (or a held key's repeat), any other at `end`.
void Machine::wait_until(uint64_t end, uint64_t step, bool (*done)(const Machine&), bool for_key) {
    while (clock.now < end && !done(*this)) {
        uint64_t wake = std::min(wake_time(), end);
        if (idle_skip && wake != UINT64_MAX && wake > clock.now && wake - clock.now > step) {
            uint64_t skip = (wake - 1 - clock.now) / step * step;
            clock.now += skip;
            skipped_us += skip;
        }
        if (idle_skip) idle_.quiet_until(for_key ? keyboard.next_event() : end);
        tick(std::min(end - clock.now, step));
    }
}

uint8_t Machine::in(uint16_t port) {
    tick(kPortCost);
    uint8_t v = 0xFF;
    switch (port) {
        case 0x60: v = keyboard.latch(); break;
        case 0x3C7: v = 0x00; break;  // DAC state: last access was a write
        case 0x3C8: v = 0x00; break;
        case 0x3C9: v = dac.read_data(); break;
        case 0x3DA: attr.reset_flipflop(); v = status.read(clock.now); break;
        case 0x378: v = 0x00; break;
        case 0x379: v = printer.read_status(clock.now); break;
        case 0x37A: v = printer.read_control(); break;
        default: break;
    }
    record.port(RecordEntry::In, port, v, clock.now);
    if (port == 0x3C9) idle_.disturb();  // moves the DAC's read index
    else polled(port, v, nullptr, nullptr);
    return v;
}

void Machine::out(uint16_t port, uint8_t v) {
    idle_.disturb();
    tick(kPortCost);
    record.port(RecordEntry::Out, port, v, clock.now);
    switch (port) {
        case 0x3C0: attr.write(v); break;
        case 0x3C7: dac.read_index(v); break;
        case 0x3C8: dac.write_index(v); break;
        case 0x3C9: dac.write_data(v); break;
        case 0x378: printer.write_data(v); break;
        case 0x37A: printer.write_control(v, clock.now); break;
        default: break;
    }
}

void Machine::interrupt(uint8_t vec, PcRegs& r) {
    tick(kIntCost);
    const PcRegs in = r;
    const bool pure = pure_call(vec, in);
    if (record.reads || !pure) record.interrupt(vec, r, clock.now);
    switch (vec) {
        case 0x10: video_bios.interrupt(r); break;
        case 0x15:
            if ((r.ax >> 8) == 0x86) {  // wait CX:DX microseconds
                uint64_t us = static_cast<uint64_t>(r.cx) << 16 | r.dx;
                wait_until(clock.now + us, 1000, [](const Machine&) { return false; }, false);
                r.ax &= 0x00FF;
                r.flags &= ~1u;
            } else {
                r.flags |= 1u;  // unsupported: carry set
            }
            break;
        case 0x16:
            if ((r.ax >> 8) == 0x00 || (r.ax >> 8) == 0x10) {
                wait_until(UINT64_MAX, kPortCost * 50, [](const Machine& m) { return m.keyboard.has_key(); }, true);
                r.ax = keyboard.take_key();
            } else if ((r.ax >> 8) == 0x01 || (r.ax >> 8) == 0x11) {
                r.flags = keyboard.has_key() ? (r.flags & ~0x40u) : (r.flags | 0x40u);  // ZF
                if (keyboard.has_key()) r.ax = mem.read16(Memory::linear(0x40, mem.read16(Memory::linear(0x40, Keyboard::kHead))));
            }
            break;
        case 0x33: {
            int w = mode.graphics ? mode.width : 640, h = mode.graphics ? mode.height : 200;
            mouse.interrupt(r, w, h);
            break;
        }
        default: break;
    }
    if (pure) polled(static_cast<uint16_t>(0x100 + vec), 0, &in, &r);
    else idle_.disturb();
}

void Machine::console_write(const char* s, size_t n) {
    idle_.disturb();
    console_.append(s, n);
    record.console(mode.number, mode.graphics, clock.now);
}

int Machine::getch() {
    PcRegs r{};
    r.ax = 0x0000;
    interrupt(0x16, r);
    return r.ax & 0xFF;
}

Picture Machine::picture() const {
    Picture p;
    p.text_mode = !mode.graphics;
    p.blanked = attr.blanked();
    p.dac = dac.palette();
    if (p.text_mode) return p;
    p.width = mode.width;
    p.height = mode.height;
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, 0);
    const auto& v = vram.bytes();
    for (int y = 0; y < p.height; ++y) {  // a row past the end of memory shows 0
        size_t a = static_cast<size_t>(y) * mode.pitch;
        size_t n = a >= v.size() ? 0 : std::min<size_t>(p.width, v.size() - a);
        if (n) std::memcpy(&p.pixels[static_cast<size_t>(y) * p.width], &v[a], n);
    }
    if (p.blanked) std::fill(p.pixels.begin(), p.pixels.end(), 0), p.dac.fill(0);
    return p;
}

}  // namespace sim
