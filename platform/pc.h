// The one door between the program and the machine it runs on.
//
// Everything in viewer/, vesa/ and devices/ reaches the PC through these calls
// and nothing else: I/O ports, software interrupts, memory at segment:offset,
// the interrupt flag, and the few C library services a DOS program of this
// kind uses (buffered file reading, console output, a key without echo, exit).
//
// Two implementations exist: sim/ (our emulated PC, for the host) and dos/
// (real instructions, for a real-mode DOS executable). The program must build
// freestanding for both, so this header needs nothing beyond <stdint.h> and
// <stdarg.h>: no heap, no exceptions, no containers.
#pragma once

#include <stdarg.h>
#include <stdint.h>

// The register set handed to a software interrupt and returned by it.
struct PcRegs {
    uint16_t ax, bx, cx, dx, si, di, bp, es, flags;
};

// A real-mode address.
struct PcFar {
    uint16_t seg, off;
};

// I/O ports.
uint8_t pc_inb(uint16_t port);
void pc_outb(uint16_t port, uint8_t value);

// INT n with the registers in *r; the registers come back in *r.
void pc_int(uint8_t vector, PcRegs* r);

// Memory at segment:offset (video window, BIOS data area, ROM).
uint8_t pc_peekb(uint16_t seg, uint16_t off);
uint16_t pc_peekw(uint16_t seg, uint16_t off);
void pc_pokeb(uint16_t seg, uint16_t off, uint8_t value);
void pc_pokew(uint16_t seg, uint16_t off, uint16_t value);

// The real-mode address of one of the program's own buffers of `size` bytes,
// for a BIOS call that fills it through ES:DI.
PcFar pc_bufaddr(void* buf, uint16_t size);

// Maskable interrupts off (CLI) and on (STI).
void pc_cli(void);
void pc_sti(void);

// Buffered file reading. Mode "r" is a text stream (carriage returns dropped,
// 1Ah ends the text), "rb" a binary one. pc_fgetc gives 0..255 or PC_EOF.
struct PcFile;
enum { PC_EOF = -1, PC_SEEK_SET = 0, PC_SEEK_CUR = 1, PC_SEEK_END = 2 };
PcFile* pc_fopen(const char* name, const char* mode);
int pc_fgetc(PcFile* f);
int pc_fseek(PcFile* f, int32_t offset, int whence);
void pc_fclose(PcFile* f);

// The current directory's files whose names match `pattern` (DOS
// wildcards: "*.TXT"), one at a time: pc_findfirst gives the first,
// pc_findnext each further one; 0 when one was found (its 8.3 name, in
// capitals, in `name`), -1 when there is none left. The record is DOS's
// own disk transfer area, its search state included.
struct PcFind {
    uint8_t reserved[21];
    uint8_t attr;
    uint16_t time, date;
    uint32_t size;
    char name[13];
} __attribute__((packed));
int pc_findfirst(const char* pattern, PcFind* f);
int pc_findnext(PcFind* f);

// Starts the program file `program` (a name in the current directory, with
// its extension) with the command tail `tail` (its arguments as typed, at
// most 126 bytes) and waits until it ends. Gives its exit status, or -1 when
// it could not be started. The two programs share the machine: the one that
// comes back finds the video mode, the palette, the mouse driver and the
// screen as the other left them.
int pc_exec(const char* program, const char* tail);

// Console output; formats %d %u %x %s %c with optional width and '-', '0'.
int pc_printf(const char* fmt, ...);
int pc_vprintf(const char* fmt, va_list ap);

// Waits for a key and returns its character, without echo.
int pc_getch(void);

// Ends the program with the given exit status.
[[noreturn]] void pc_exit(int status);

// On the host the program's main is one function among others; the emulated
// PC calls it under this name, with the program's own command line.
#if defined(PC_HOSTED)
#ifndef PC_MAIN_NAME
#define PC_MAIN_NAME pc_program_main
#endif
#define main PC_MAIN_NAME
int PC_MAIN_NAME(int argc, char** argv);
#endif
