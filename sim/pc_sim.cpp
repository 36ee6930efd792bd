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
// Low byte first; the offset wraps inside the segment, so a word at FFFFh ends at offset 0.
uint16_t pc_peekw(uint16_t seg, uint16_t off) {
    return static_cast<uint16_t>(pc_peekb(seg, off) | pc_peekb(seg, static_cast<uint16_t>(off + 1)) << 8);
}
void pc_pokeb(uint16_t seg, uint16_t off, uint8_t value) { current_machine()->poke(seg, off, value); }
// Each byte takes the A000h fast path or the far path on its own.
void pc_pokew(uint16_t seg, uint16_t off, uint16_t value) {
    pc_pokeb(seg, off, static_cast<uint8_t>(value));
    pc_pokeb(seg, static_cast<uint16_t>(off + 1), static_cast<uint8_t>(value >> 8));
}

// The buffer gets a segment of its own at offset 0; no idle turn spans the mapping.
PcFar pc_bufaddr(void* buf, uint16_t size) {
    current_machine()->disturb();
    return PcFar{current_machine()->mem.map_buffer(buf, size), 0};
}

void pc_cli(void) { current_machine()->cli(); }
void pc_sti(void) { current_machine()->sti(); }

// Either a host stream (h.host) or bytes in memory (h.mem) read at pos; owner is the machine whose
// open_files lists it, null once it is off that list.
struct PcFile {
    sim::Drive::Handle h;
    size_t pos;  // in h.mem
    bool text;
    bool ended;  // text mode met 1Ah
    sim::Machine* owner;
};

// Null for a null name, no machine, or a name the drive cannot open; an opened file joins the
// machine's list.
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
// Memory files give the byte at pos and advance; at or past the end, PC_EOF.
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
    // Zero time: the read becomes, as every access does, a point where the host may take its turn.
    current_machine()->tick(0);
    if (f->ended) return PC_EOF;
    for (;;) {
        int c = raw_getc(f);
        if (c == PC_EOF) return PC_EOF;
        // Text mode drops every CR, so CR LF reads as LF; a 1Ah ends the file until the next seek.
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
    // Size 100, PC_SEEK_END and offset -10 give pos 90; a position past the end is kept and reads
    // PC_EOF.
    int64_t base = whence == PC_SEEK_END ? static_cast<int64_t>(f->h.mem->size())
                 : whence == PC_SEEK_CUR ? static_cast<int64_t>(f->pos) : 0;
    int64_t to = base + offset;
    if (to < 0) return -1;  // as lseek: the position stays
    f->pos = static_cast<size_t>(to);
    return 0;
}

void pc_fclose(PcFile* f) {
    if (!f) return;
    // close_files clears owner, so files it already took off the list skip this step.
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
    // Longer output is cut to 1023 bytes, yet the full length is returned: 1500 characters write
    // 1023 and return 1500.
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

namespace {

// DOS's wildcard match of one part of an 8.3 name: '?' any one character,
// '*' the rest of the part.
bool part_matches(const std::string& pat, const std::string& part) {
    // Only the pattern's letters are raised to capitals; a '*' ends the match with success, even
    // on an empty rest.
    for (size_t i = 0; i < pat.size(); ++i) {
        if (pat[i] == '*') return true;
        if (i >= part.size()) return false;
        char a = pat[i] >= 'a' && pat[i] <= 'z' ? static_cast<char>(pat[i] - 32) : pat[i];
        if (a != '?' && a != part[i]) return false;
    }
    return pat.size() == part.size();
}

bool name_matches(const std::string& pat, const std::string& name) {
    // A missing dot leaves an empty extension, so a pattern without one, such as "*", matches only
    // names without one.
    size_t pd = pat.find('.'), nd = name.find('.');
    std::string pb = pat.substr(0, pd), pe = pd == std::string::npos ? "" : pat.substr(pd + 1);
    std::string nb = name.substr(0, nd), ne = nd == std::string::npos ? "" : name.substr(nd + 1);
    return part_matches(pb, nb) && part_matches(pe, ne);
}

// The search state in the record's reserved bytes: the pattern (at most
// 12 characters and its NUL) and the index of the next name to look at.
constexpr size_t kPatternBytes = 13;

// Re-reads the drive's list on each call and resumes at the stored index; a match stores the index
// after it, and the end stores the list size, so later calls keep returning -1.
int find_from(PcFind* f) {
    sim::Machine* m = current_machine();
    m->disturb();
    std::string pat(reinterpret_cast<const char*>(f->reserved), strnlen(reinterpret_cast<const char*>(f->reserved), kPatternBytes));
    uint32_t next;
    std::memcpy(&next, f->reserved + kPatternBytes, sizeof next);
    std::vector<std::string> names = m->drive.list();
    for (; next < names.size(); ++next) {
        if (!name_matches(pat, names[next])) continue;
        uint32_t after = next + 1;
        std::memcpy(f->reserved + kPatternBytes, &after, sizeof after);
        f->attr = 0x20;
        f->time = f->date = 0;
        f->size = 0;
        std::memset(f->name, 0, sizeof f->name);
        std::memcpy(f->name, names[next].data(), std::min(names[next].size(), sizeof f->name - 1));
        return 0;
    }
    std::memcpy(f->reserved + kPatternBytes, &next, sizeof next);
    return -1;
}

}  // namespace

int pc_findfirst(const char* pattern, PcFind* f) {
    // Zeroing sets the start index to 0 and NUL-pads the pattern; 13 or more characters, or a path
    // or drive, fail.
    std::memset(f, 0, sizeof *f);
    if (!pattern || std::strlen(pattern) >= kPatternBytes || std::strpbrk(pattern, "\\/:")) return -1;
    std::memcpy(f->reserved, pattern, std::strlen(pattern));
    return find_from(f);
}

int pc_findnext(PcFind* f) { return find_from(f); }

// The program runs within this one, as DOS runs it: its command line split
// at blanks as a C library does, argv[0] the name it was started by.
int pc_exec(const char* program, const char* tail) {
    sim::Machine* m = current_machine();
    m->disturb();
    std::string name = program ? program : "";
    size_t slash = name.find_last_of("\\/:");
    // Only the part after the last \, / or : is looked up, in capitals; argv[0] keeps the name as
    // given.
    if (slash != std::string::npos) name.erase(0, slash + 1);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    auto it = m->programs.find(name);
    if (it == m->programs.end()) return -1;
    std::vector<std::string> args{program};
    // Cut to 126 characters, then split at blanks and tabs with empty fields skipped.
    std::string t = tail ? std::string(tail).substr(0, 126) : std::string();
    size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
        size_t b = i;
        while (i < t.size() && t[i] != ' ' && t[i] != '\t') ++i;
        if (i > b) args.push_back(t.substr(b, i - b));
    }
    // Only the status's low byte returns: 300 gives 44 and -1 gives 255, so -1 means only an
    // unknown program.
    return sim::run_nested(*m, it->second, std::move(args)) & 0xFF;
}

void sim::close_files(Machine& m, size_t from) {
    // The list is cut back before any file is closed, and owner is cleared, so pc_fclose does not
    // search it again.
    if (from >= m.open_files.size()) return;
    std::vector<PcFile*> open(m.open_files.begin() + static_cast<std::ptrdiff_t>(from), m.open_files.end());
    m.open_files.resize(from);
    for (PcFile* f : open) {
        f->owner = nullptr;  // already off the list
        pc_fclose(f);
    }
}
