#include "sim/machine.h"

namespace sim {

namespace {
Machine* g_current = nullptr;
}

Machine* current_machine() { return g_current; }
void set_current_machine(Machine* m) { g_current = m; }

Machine::Machine(Card card)
    : vram(card.memory_bytes),
      mem(vram),
      video_bios(std::move(card), mem, vram, dac, attr, mode),
      keyboard(mem) {}

Machine::~Machine() { close_files(*this); }

void Machine::tick(uint64_t us) {
    clock.now += us;
    service_timers();
    if (clock.now >= limit && on_limit) on_limit();
}

void Machine::service_timers() {
    if (keyboard.next_event() <= clock.now) keyboard.advance(clock.now);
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
    return v;
}

void Machine::out(uint16_t port, uint8_t v) {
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
    record.interrupt(vec, r, clock.now);
    switch (vec) {
        case 0x10: video_bios.interrupt(r); break;
        case 0x15:
            if ((r.ax >> 8) == 0x86) {  // wait CX:DX microseconds
                uint64_t us = static_cast<uint64_t>(r.cx) << 16 | r.dx;
                uint64_t end = clock.now + us;
                while (clock.now < end) tick(end - clock.now < 1000 ? end - clock.now : 1000);
                r.ax &= 0x00FF;
                r.flags &= ~1u;
            } else {
                r.flags |= 1u;  // unsupported: carry set
            }
            break;
        case 0x16:
            if ((r.ax >> 8) == 0x00 || (r.ax >> 8) == 0x10) {
                while (!keyboard.has_key()) tick(kPortCost * 50);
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
}

void Machine::console_write(const char* s, size_t n) {
    console_.append(s, n);
    if (on_console) on_console(s, n);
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
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            size_t a = static_cast<size_t>(y) * mode.pitch + x;
            p.pixels[static_cast<size_t>(y) * p.width + x] = a < v.size() ? v[a] : 0;
        }
    if (p.blanked) std::fill(p.pixels.begin(), p.pixels.end(), 0), p.dac.fill(0);
    return p;
}

}  // namespace sim
