// The real-mode address space: conventional memory with the BIOS data area,
// the A000h video window, the video BIOS ROM at C000h, and windows onto the
// program's own buffers. Writes that land nowhere are dropped, reads of
// nowhere give FFh.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/vga.h"

namespace sim {

class Memory {
public:
    static constexpr uint32_t kConventional = 0xA0000;
    static constexpr uint32_t kVideoWindow = 0xA0000;
    static constexpr uint32_t kRom = 0xC0000;
    static constexpr uint32_t kRomSize = 0x8000;

    explicit Memory(VideoMemory& vram) : ram_(kConventional, 0), rom_(kRomSize, 0xFF), vram_(vram) {}

    static uint32_t linear(uint16_t seg, uint16_t off) {
        return (static_cast<uint32_t>(seg) * 16 + off) & 0xFFFFF;
    }
    uint8_t read(uint32_t a) const {
        if (a - kVideoWindow < 0x10000) return vram_.read(static_cast<uint16_t>(a));
        if (a < kConventional) {
            for (const auto& b : bufs_)
                if (a - b.base < b.size) return b.host[a - b.base];
            return ram_[a];
        }
        if (a - kRom < kRomSize) return rom_[a - kRom];
        return 0xFF;
    }
    void write(uint32_t a, uint8_t v) {
        if (a - kVideoWindow < 0x10000) { vram_.write(static_cast<uint16_t>(a), v); return; }
        if (a < kConventional) {
            for (const auto& b : bufs_)
                if (a - b.base < b.size) { b.host[a - b.base] = v; return; }
            ram_[a] = v;
        }
    }
    uint16_t read16(uint32_t a) const { return read(a) | read((a + 1) & 0xFFFFF) << 8; }
    void write16(uint32_t a, uint16_t v) {
        write(a, static_cast<uint8_t>(v));
        write((a + 1) & 0xFFFFF, static_cast<uint8_t>(v >> 8));
    }

    // Gives a program buffer a segment of its own (1000h, 2000h, ...), so
    // that the BIOS can fill it through ES:DI.
    uint16_t map_buffer(void* host, uint16_t size) {
        for (size_t i = 0; i < bufs_.size(); ++i)
            if (bufs_[i].host == host) { bufs_[i].size = size; return seg_of(i); }
        if (bufs_.size() == 9) bufs_.erase(bufs_.begin());
        bufs_.push_back({static_cast<uint8_t*>(host), 0, size});
        for (size_t i = 0; i < bufs_.size(); ++i) bufs_[i].base = linear(seg_of(i), 0);
        return seg_of(bufs_.size() - 1);
    }

    std::vector<uint8_t>& rom() { return rom_; }
    uint8_t rom_read(uint16_t off) const { return off < kRomSize ? rom_[off] : 0xFF; }

    // Power-on: conventional memory cleared, no buffers mapped. The ROM is
    // the video BIOS's to build.
    void reset() {
        std::memset(ram_.data(), 0, ram_.size());
        bufs_.clear();
    }

private:
    struct HostBuffer { uint8_t* host; uint32_t base; uint32_t size; };
    static uint16_t seg_of(size_t i) { return static_cast<uint16_t>(0x1000 * (i + 1)); }
    std::vector<uint8_t> ram_;
    std::vector<uint8_t> rom_;
    VideoMemory& vram_;
    std::vector<HostBuffer> bufs_;
};

}  // namespace sim
