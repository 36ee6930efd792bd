// Internals of the real-mode DOS build, shared by its own sources only.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/pc.h"

// INT n with a register block (intcall.S).
extern "C" {
void __dos_int10(PcRegs* r);
void __dos_int15(PcRegs* r);
void __dos_int16(PcRegs* r);
void __dos_int21(PcRegs* r);
void __dos_int33(PcRegs* r);

// The compiler may call these itself (block copies, zeroed structs).
void* memset(void* d, int c, size_t n);
void* memcpy(void* d, const void* s, size_t n);
void* memmove(void* d, const void* s, size_t n);
int memcmp(const void* a, const void* b, size_t n);
}

inline uint16_t dos_ds(void) {
    uint16_t s;
    asm volatile("movw %%ds, %0" : "=r"(s));
    return s;
}

// Carry is bit 0 of FLAGS: the error signal of INT 21h.
inline bool dos_carry(const PcRegs& r) { return (r.flags & 1) != 0; }

// Bytes of the console output buffer still to be written; flushed on exit.
void dos_flush_stdout(void);
