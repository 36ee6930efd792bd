// platform/pc.h on a real PC in real mode: IN/OUT, INT n, and far memory
// through FS. The compiler owns DS = ES = SS (our data segment); FS is ours
// alone and is loaded on every access, so no BIOS call can leave it stale.
#include "dos/dos.h"
#include "platform/pc.h"

uint8_t pc_inb(uint16_t port) {
    uint8_t v;
    asm volatile("inb %1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

void pc_outb(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

void pc_int(uint8_t vector, PcRegs* r) {
    switch (vector) {
        case 0x10: __dos_int10(r); break;
        case 0x15: __dos_int15(r); break;
        case 0x16: __dos_int16(r); break;
        case 0x21: __dos_int21(r); break;
        case 0x33: __dos_int33(r); break;
        default: r->flags |= 1; break;  // not wired: carry set, as a missing service
    }
}

uint8_t pc_peekb(uint16_t seg, uint16_t off) {
    uint8_t v;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(v) : "r"(seg), "r"(uint32_t{off}));
    return v;
}

uint16_t pc_peekw(uint16_t seg, uint16_t off) {
    uint16_t v;
    asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(v) : "r"(seg), "r"(uint32_t{off}));
    return v;
}

void pc_pokeb(uint16_t seg, uint16_t off, uint8_t value) {
    asm volatile("movw %0, %%fs\n\tmovb %2, %%fs:(%1)"
                 : : "r"(seg), "r"(uint32_t{off}), "q"(value) : "memory");
}

void pc_pokew(uint16_t seg, uint16_t off, uint16_t value) {
    asm volatile("movw %0, %%fs\n\tmovw %2, %%fs:(%1)"
                 : : "r"(seg), "r"(uint32_t{off}), "r"(value) : "memory");
}

// Our buffers all live in the data segment (the stack too: SS = DS).
PcFar pc_bufaddr(void* buf, uint16_t) {
    return PcFar{dos_ds(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buf))};
}

void pc_cli(void) { asm volatile("cli" ::: "memory"); }
void pc_sti(void) { asm volatile("sti" ::: "memory"); }
