// A log of the program's port accesses, software interrupts and console
// writes, for tests.
// Off by default: a busy wait reads a port millions of times.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/pc.h"

namespace sim {

struct RecordEntry {
    enum Kind : uint8_t { In, Out, Int, Console } kind;
    uint16_t where;  // port, interrupt vector, or (console) the display mode's number
    uint8_t value;   // byte read or written; (console) 1 in a graphics mode
    uint64_t time;
    PcRegs regs;     // registers passed to an interrupt
};

class Record {
public:
    bool enabled = false;
    // Off: port reads and the read-only calls a polling loop makes (mouse
    // and key status) are left out, so long sessions stay small.
    bool reads = true;
    std::vector<RecordEntry> entries;

    void port(RecordEntry::Kind k, uint16_t port, uint8_t v, uint64_t t) {
        if (enabled && (reads || k != RecordEntry::In)) entries.push_back({k, port, v, t, {}});
    }
    void interrupt(uint8_t vec, const PcRegs& r, uint64_t t) {
        if (enabled) entries.push_back({RecordEntry::Int, vec, 0, t, r});
    }
    void console(uint16_t mode, bool graphics, uint64_t t) {
        if (enabled) entries.push_back({RecordEntry::Console, mode, graphics, t, {}});
    }
    // Number of INT `vec` calls made with AX = `ax`.
    size_t calls(uint8_t vec, uint16_t ax) const {
        size_t n = 0;
        for (const auto& e : entries)
            if (e.kind == RecordEntry::Int && e.where == vec && e.regs.ax == ax) ++n;
        return n;
    }
    void clear() { entries.clear(); }
};

}  // namespace sim
