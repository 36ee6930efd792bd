// The small C library of the DOS build, over INT 21h: the command line, files
// (3Dh open, 3Fh read, 42h seek, 3Eh close), console output (40h on handle 1),
// a key without echo (08h), the exit (4Ch), find-first/next (1Ah, 4Eh, 4Fh)
// and starting a program (4Ah, 4Bh, 4Dh).
#include "dos/dos.h"

extern "C" {
extern char __bss_end[];
extern char __stack_top[];
extern void (*__init_array_start[])(void);
extern void (*__init_array_end[])(void);
int __dos_argc;
char** __dos_argv;
void __dos_start(uint32_t psp);
[[noreturn]] void __dos_exit(int status);
}

namespace {

PcRegs call21(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    PcRegs r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.es = dos_ds();
    __dos_int21(&r);
    return r;
}

uint16_t offset_of(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// --- the command line ---

char g_tail[128];      // PSP:81h, at most 127 bytes up to the CR
char g_path[80];       // the program's own path, after the environment
char* g_argv[20];

// DOS 3+ puts the program's full path behind the environment strings (at
// PSP:2Ch): the strings, an empty one, a word count, then the path.
void read_program_path(uint16_t psp) {
    uint16_t env = pc_peekw(psp, 0x2C);
    uint16_t off = 0;
    if (env != 0) {
        while (off < 0x7FF0 && (pc_peekb(env, off) != 0 || pc_peekb(env, static_cast<uint16_t>(off + 1)) != 0))
            ++off;
        off = static_cast<uint16_t>(off + 2);
    }
    unsigned n = 0;
    if (env != 0 && pc_peekw(env, off) >= 1) {
        off = static_cast<uint16_t>(off + 2);
        for (char c; n < sizeof g_path - 1 && (c = static_cast<char>(pc_peekb(env, static_cast<uint16_t>(off + n)))) != 0; ++n)
            g_path[n] = c;
    }
    g_path[n] = 0;
}

void split_command_line(uint16_t psp) {
    uint8_t len = pc_peekb(psp, 0x80);
    if (len > sizeof g_tail - 1) len = sizeof g_tail - 1;
    uint8_t n = 0;
    for (; n < len; ++n) {
        char c = static_cast<char>(pc_peekb(psp, static_cast<uint16_t>(0x81 + n)));
        if (c == '\r') break;
        g_tail[n] = c;
    }
    g_tail[n] = 0;
    int argc = 0;
    g_argv[argc++] = g_path;
    for (char* p = g_tail; *p && argc < static_cast<int>(sizeof g_argv / sizeof g_argv[0]) - 1;) {
        while (*p == ' ' || *p == '\t') *p++ = 0;
        if (!*p) break;
        g_argv[argc++] = p;
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    g_argv[argc] = nullptr;
    __dos_argc = argc;
    __dos_argv = g_argv;
}

#if defined(DOS_STACK_REPORT)
// The stack is painted at start; at exit the lowest byte that changed is the
// deepest the stack went.
constexpr uint8_t kPaint = 0xA5;
uint8_t* stack_pointer(void) {
    uint32_t sp;
    asm volatile("movl %%esp, %0" : "=r"(sp));
    return reinterpret_cast<uint8_t*>(sp);
}
#endif

// --- console output ---

char g_out[128];
uint16_t g_outlen;

void put_raw(char c) {
    if (g_outlen == sizeof g_out) dos_flush_stdout();
    g_out[g_outlen++] = c;
}

// Handle 1 is written in binary by INT 21h, so LF becomes CR LF here, as a
// DOS C library's text-mode stdout does.
void put(char c) {
    if (c == '\n') put_raw('\r');
    put_raw(c);
}

}  // namespace

void dos_flush_stdout(void) {
    if (g_outlen == 0) return;
    call21(0x4000, 1, g_outlen, offset_of(g_out));
    g_outlen = 0;
}

namespace {
uint16_t g_psp;  // our program segment prefix
}

extern "C" void __dos_start(uint32_t psp) {
    g_psp = static_cast<uint16_t>(psp);
#if defined(DOS_STACK_REPORT)
    for (uint8_t* p = reinterpret_cast<uint8_t*>(__bss_end); p < stack_pointer() - 64; ++p) *p = kPaint;
#endif
    for (auto* f = __init_array_start; f != __init_array_end; ++f) (*f)();
    read_program_path(static_cast<uint16_t>(psp));
    split_command_line(static_cast<uint16_t>(psp));
}

extern "C" void __dos_exit(int status) {
#if defined(DOS_STACK_REPORT)
    uint8_t* p = reinterpret_cast<uint8_t*>(__bss_end);
    while (p < reinterpret_cast<uint8_t*>(__stack_top) && *p == kPaint) ++p;
    pc_printf("stack: %u of %u bytes used\n", static_cast<unsigned>(__stack_top - reinterpret_cast<char*>(p)),
              static_cast<unsigned>(__stack_top - __bss_end));
#endif
    dos_flush_stdout();
    call21(static_cast<uint16_t>(0x4C00 | (status & 0xFF)));
    for (;;) {
    }
}

void pc_exit(int status) { __dos_exit(status); }

// --- find-first/next: DOS keeps the search in the record, our DTA ---

int pc_findfirst(const char* pattern, PcFind* f) {
    call21(0x1A00, 0, 0, offset_of(f));
    PcRegs r = call21(0x4E00, 0, 0x0000, offset_of(pattern));  // CX 0: plain files
    return dos_carry(r) ? -1 : 0;
}

int pc_findnext(PcFind* f) {
    call21(0x1A00, 0, 0, offset_of(f));
    PcRegs r = call21(0x4F00);
    return dos_carry(r) ? -1 : 0;
}

// --- starting a program ---

namespace {

// The parameter block of function 4Bh: the environment (0: a copy of ours),
// the command tail, the two FCBs (ours, at PSP:5Ch and PSP:6Ch).
struct ExecBlock {
    uint16_t env;
    uint16_t tail_off, tail_seg;
    uint16_t fcb1_off, fcb1_seg;
    uint16_t fcb2_off, fcb2_seg;
} __attribute__((packed));

char g_exec_tail[128];  // its length, the text, CR
ExecBlock g_exec;

}  // namespace

// Our block is given back down to the end of the data segment first (4Ah):
// DOS gave us all memory, and the program started needs some. DOS 3 and
// later keep SS:SP across 4Bh (in our PSP); intcall.S reloads DS from SS.
int pc_exec(const char* program, const char* tail) {
    dos_flush_stdout();
    PcRegs r{};
    r.ax = 0x4A00;
    r.es = g_psp;
    r.bx = static_cast<uint16_t>(dos_ds() + 0x1000 - g_psp);
    __dos_int21(&r);
    if (dos_carry(r)) return -1;
    uint8_t n = 0;
    g_exec_tail[1] = ' ';
    for (; tail && tail[n] && n < 125; ++n) g_exec_tail[2 + n] = tail[n];
    g_exec_tail[0] = static_cast<char>(n + 1);
    g_exec_tail[2 + n] = '\r';
    g_exec = ExecBlock{0, offset_of(g_exec_tail), dos_ds(), 0x5C, g_psp, 0x6C, g_psp};
    r = PcRegs{};
    r.ax = 0x4B00;
    r.dx = offset_of(program);
    r.es = dos_ds();
    r.bx = offset_of(&g_exec);
    __dos_int21(&r);
    if (dos_carry(r)) return -1;
    return call21(0x4D00).ax & 0xFF;
}

// --- printf ---

namespace {

int emit(const char* s, int len, int width, bool left, char pad, char sign) {
    int total = len + (sign ? 1 : 0);
    int fill = width > total ? width - total : 0;
    if (!left && pad == ' ')
        for (int i = 0; i < fill; ++i) put(' ');
    if (sign) put(sign);
    if (!left && pad == '0')
        for (int i = 0; i < fill; ++i) put('0');
    for (int i = 0; i < len; ++i) put(s[i]);
    if (left)
        for (int i = 0; i < fill; ++i) put(' ');
    return total + fill;
}

int digits(uint32_t v, unsigned base, char* end) {
    char* p = end;
    do {
        *--p = "0123456789abcdef"[v % base];
        v /= base;
    } while (v != 0);
    return static_cast<int>(end - p);
}

}  // namespace

int pc_vprintf(const char* fmt, va_list ap) {
    int count = 0;
    for (; *fmt; ++fmt) {
        if (*fmt != '%') {
            put(*fmt);
            ++count;
            continue;
        }
        ++fmt;
        bool left = false;
        char pad = ' ';
        for (;; ++fmt) {
            if (*fmt == '-') left = true;
            else if (*fmt == '0') pad = '0';
            else break;
        }
        int width = 0;
        while (*fmt >= '0' && *fmt <= '9') width = width * 10 + (*fmt++ - '0');
        while (*fmt == 'l' || *fmt == 'h') ++fmt;
        if (left) pad = ' ';
        char buf[12];
        char* end = buf + sizeof buf;
        switch (*fmt) {
            case 'd':
            case 'i': {
                int v = va_arg(ap, int);
                uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
                int n = digits(u, 10, end);
                count += emit(end - n, n, width, left, pad, v < 0 ? '-' : 0);
                break;
            }
            case 'u': {
                int n = digits(va_arg(ap, unsigned), 10, end);
                count += emit(end - n, n, width, left, pad, 0);
                break;
            }
            case 'x':
            case 'X': {
                int n = digits(va_arg(ap, unsigned), 16, end);
                if (*fmt == 'X')
                    for (char* p = end - n; p < end; ++p)
                        if (*p >= 'a') *p = static_cast<char>(*p - 'a' + 'A');
                count += emit(end - n, n, width, left, pad, 0);
                break;
            }
            case 's': {
                const char* s = va_arg(ap, const char*);
                if (!s) s = "(null)";
                int n = 0;
                while (s[n]) ++n;
                count += emit(s, n, width, left, ' ', 0);
                break;
            }
            case 'c': {
                buf[0] = static_cast<char>(va_arg(ap, int));
                count += emit(buf, 1, width, left, ' ', 0);
                break;
            }
            case 0:
                --fmt;  // a lone '%' at the end
                break;
            default:  // "%%" and anything unknown: the character itself
                put(*fmt);
                ++count;
                break;
        }
    }
    dos_flush_stdout();
    return count;
}

int pc_printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = pc_vprintf(fmt, ap);
    va_end(ap);
    return n;
}

int pc_getch(void) {
    dos_flush_stdout();
    return call21(0x0800).ax & 0xFF;
}

// --- files ---

struct PcFile {
    bool used, text, ended;  // ended: text mode met 1Ah
    uint16_t handle;
    uint16_t pos, len;       // read cursor and bytes held in buf
    int32_t bufstart;        // file offset of buf[0]
    uint8_t buf[512];
};

namespace {

// The program keeps its text open while it reads one picture at a time.
PcFile g_files[2];

bool fill(PcFile* f) {
    f->bufstart += f->len;
    f->pos = f->len = 0;
    PcRegs r = call21(0x3F00, f->handle, sizeof f->buf, offset_of(f->buf));
    if (dos_carry(r)) return false;
    f->len = r.ax;
    return f->len != 0;
}

}  // namespace

PcFile* pc_fopen(const char* name, const char* mode) {
    PcFile* f = nullptr;
    for (auto& slot : g_files)
        if (!slot.used) { f = &slot; break; }
    if (!f) return nullptr;
    // 4300h gets the attributes: bit 4 is a directory, which DOS opens not.
    PcRegs a = call21(0x4300, 0, 0, offset_of(name));
    if (!dos_carry(a) && (a.cx & 0x10)) return nullptr;
    PcRegs r = call21(0x3D00, 0, 0, offset_of(name));  // read only, compatibility sharing
    if (dos_carry(r)) return nullptr;
    bool text = true;
    for (const char* m = mode; *m; ++m)
        if (*m == 'b') text = false;
    f->used = true;
    f->text = text;
    f->ended = false;
    f->handle = r.ax;
    f->pos = f->len = 0;
    f->bufstart = 0;
    return f;
}

int pc_fgetc(PcFile* f) {
    for (;;) {
        if (f->ended) return PC_EOF;
        if (f->pos == f->len && !fill(f)) return PC_EOF;
        uint8_t c = f->buf[f->pos++];
        if (f->text && c == '\r') continue;
        if (f->text && c == 0x1A) {
            f->ended = true;
            return PC_EOF;
        }
        return c;
    }
}

int pc_fseek(PcFile* f, int32_t offset, int whence) {
    f->ended = false;
    int32_t base = 0;
    if (whence == PC_SEEK_CUR) {
        base = f->bufstart + f->pos;
    } else if (whence == PC_SEEK_END) {
        PcRegs r = call21(0x4202, f->handle, 0, 0);  // to the end: DX:AX is the size
        if (dos_carry(r)) return -1;
        base = static_cast<int32_t>(static_cast<uint32_t>(r.dx) << 16 | r.ax);
    }
    int32_t target = base + offset;
    if (target < 0) {
        // DOS would move before the start; a C library refuses. Put the
        // DOS file pointer back where the buffer expects it.
        call21(0x4200, f->handle, static_cast<uint16_t>(static_cast<uint32_t>(f->bufstart + f->len) >> 16),
               static_cast<uint16_t>(f->bufstart + f->len));
        return -1;
    }
    PcRegs r = call21(0x4200, f->handle, static_cast<uint16_t>(static_cast<uint32_t>(target) >> 16),
                      static_cast<uint16_t>(target));
    if (dos_carry(r)) return -1;
    f->bufstart = target;
    f->pos = f->len = 0;
    return 0;
}

void pc_fclose(PcFile* f) {
    if (!f || !f->used) return;
    call21(0x3E00, f->handle);
    f->used = false;
}

// --- what the compiler may call ---

extern "C" void* memset(void* d, int c, size_t n) {
    void* p = d;
    asm volatile("rep stosb" : "+D"(p), "+c"(n) : "a"(c) : "memory");
    return d;
}

extern "C" void* memcpy(void* d, const void* s, size_t n) {
    void* p = d;
    asm volatile("rep movsb" : "+D"(p), "+S"(s), "+c"(n) : : "memory");
    return d;
}

extern "C" void* memmove(void* d, const void* s, size_t n) {
    if (d <= s || static_cast<const char*>(s) + n <= static_cast<char*>(d)) return memcpy(d, s, n);
    void* p = static_cast<char*>(d) + n - 1;
    const void* q = static_cast<const char*>(s) + n - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(p), "+S"(q), "+c"(n) : : "memory");
    return d;
}

extern "C" int memcmp(const void* a, const void* b, size_t n) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}
