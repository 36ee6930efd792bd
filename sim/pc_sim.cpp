// platform/pc.h on the emulated PC. Ports, interrupts and memory go to the
// current machine; files and the console are the host's, with the DOS
// C library's text-mode rules applied here.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/pc.h"
#include "sim/machine.h"
#include "sim/program.h"

using sim::current_machine;

uint8_t pc_inb(uint16_t port) { return current_machine()->in(port); }
void pc_outb(uint16_t port, uint8_t value) { current_machine()->out(port, value); }
void pc_int(uint8_t vector, PcRegs* r) { current_machine()->interrupt(vector, *r); }

uint8_t pc_peekb(uint16_t seg, uint16_t off) { return current_machine()->peek(seg, off); }
uint16_t pc_peekw(uint16_t seg, uint16_t off) {
    return static_cast<uint16_t>(pc_peekb(seg, off) | pc_peekb(seg, static_cast<uint16_t>(off + 1)) << 8);
}
void pc_pokeb(uint16_t seg, uint16_t off, uint8_t value) { current_machine()->poke(seg, off, value); }
void pc_pokew(uint16_t seg, uint16_t off, uint16_t value) {
    pc_pokeb(seg, off, static_cast<uint8_t>(value));
    pc_pokeb(seg, static_cast<uint16_t>(off + 1), static_cast<uint8_t>(value >> 8));
}

PcFar pc_bufaddr(void* buf, uint16_t size) {
    current_machine()->disturb();
    return PcFar{current_machine()->mem.map_buffer(buf, size), 0};
}

void pc_cli(void) { current_machine()->cli(); }
void pc_sti(void) { current_machine()->sti(); }

struct PcFile {
    sim::Drive::Handle h;
    size_t pos;  // in h.mem
    bool text;
    bool ended;  // text mode met 1Ah
    sim::Machine* owner;
};

PcFile* pc_fopen(const char* name, const char* mode) {
    sim::Machine* m = current_machine();
    sim::Drive::Handle h;
    if (m) m->disturb();
    if (!name || !m || !m->drive.open(name, h)) return nullptr;
    PcFile* pf = new PcFile{std::move(h), 0, std::strchr(mode, 'b') == nullptr, false, m};
    m->open_files.push_back(pf);
    return pf;
}

namespace {
int raw_getc(PcFile* f) {
    if (f->h.host) {
        int c = getc_unlocked(f->h.host);  // the program's thread alone reads it
        return c == EOF ? PC_EOF : c;
    }
    const auto& b = *f->h.mem;
    if (f->pos >= b.size()) return PC_EOF;
    return b[f->pos++];
}
}  // namespace

int pc_fgetc(PcFile* f) {
    current_machine()->disturb();
    current_machine()->tick(0);
    if (f->ended) return PC_EOF;
    for (;;) {
        int c = raw_getc(f);
        if (c == PC_EOF) return PC_EOF;
        if (f->text && c == '\r') continue;
        if (f->text && c == 0x1A) { f->ended = true; return PC_EOF; }
        return c;
    }
}

int pc_fseek(PcFile* f, int32_t offset, int whence) {
    current_machine()->disturb();
    f->ended = false;
    if (f->h.host) {
        int w = whence == PC_SEEK_END ? SEEK_END : whence == PC_SEEK_CUR ? SEEK_CUR : SEEK_SET;
        return std::fseek(f->h.host, offset, w) == 0 ? 0 : -1;
    }
    int64_t base = whence == PC_SEEK_END ? static_cast<int64_t>(f->h.mem->size())
                 : whence == PC_SEEK_CUR ? static_cast<int64_t>(f->pos) : 0;
    int64_t to = base + offset;
    if (to < 0) return -1;  // as lseek: the position stays
    f->pos = static_cast<size_t>(to);
    return 0;
}

void pc_fclose(PcFile* f) {
    if (!f) return;
    if (f->owner) {
        auto& open = f->owner->open_files;
        open.erase(std::remove(open.begin(), open.end(), f), open.end());
    }
    if (f->h.host) std::fclose(f->h.host);
    delete f;
}

int pc_vprintf(const char* fmt, va_list ap) {
    char buf[1024];
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    if (n < 0) return n;
    size_t len = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;
    current_machine()->console_write(buf, len);
    return n;
}

int pc_printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = pc_vprintf(fmt, ap);
    va_end(ap);
    return n;
}

int pc_getch(void) { return current_machine()->getch(); }

void pc_exit(int status) { sim::end_program(status); }

void sim::close_files(Machine& m) {
    std::vector<PcFile*> open;
    open.swap(m.open_files);
    for (PcFile* f : open) {
        f->owner = nullptr;  // already off the list
        pc_fclose(f);
    }
}
