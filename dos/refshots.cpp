// The headless runner with another video BIOS's ROM fonts: the reference
// the DOSBox run is compared with when the text uses glyphs that DOSBox's
// BIOS draws differently from the emulated card.
//
//   dosref [--font16 F] [--font14 F] [--font8 F] --script FILE [ARGS...]
//   dosref --dump-fonts DIR
//
// F holds the glyphs as INT 10h AX=1130h finds them (FONTDUMP.EXE writes
// them); the program runs headless in the current folder, like
// `tviewtm --headless`. --dump-fonts writes the emulated card's own fonts
// to DIR the way FONTDUMP.EXE does, for comparing with DOSBox's.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "formats/read_file.h"
#include "formats/write_file.h"
#include "host/headless/script.h"
#include "host/headless/session.h"
#include "sim/machine.h"

int tviewtm_program(int argc, char** argv);

namespace {

bool load_glyphs(sim::Machine& m, const std::string& path, uint16_t off, size_t bytes) {
    std::string data;
    if (!host::read_file(path, data)) return false;
    if (data.size() != bytes) {
        std::fprintf(stderr, "dosref: %s has %zu bytes, not %zu\n", path.c_str(), data.size(), bytes);
        return false;
    }
    std::memcpy(&m.mem.rom()[off], data.data(), bytes);
    return true;
}

bool dump_glyphs(sim::Machine& m, const std::string& path, uint16_t off, size_t bytes) {
    std::string err;
    if (host::write_file_whole(path, &m.mem.rom()[off], bytes, err)) return true;
    std::fprintf(stderr, "dosref: %s: %s\n", path.c_str(), err.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    sim::Machine machine;
    host::SessionOptions opt;
    std::string script_path;
    if (argc == 3 && std::strcmp(argv[1], "--dump-fonts") == 0) {
        std::string dir = argv[2];
        bool ok = dump_glyphs(machine, dir + "/FONT16.BIN", sim::VideoBios::kFont16Off, 256 * 16) &&
                  dump_glyphs(machine, dir + "/FONT14.BIN", sim::VideoBios::kFont14Off, 256 * 14) &&
                  dump_glyphs(machine, dir + "/FONT8.BIN", sim::VideoBios::kFont8Off, 128 * 8);
        return ok ? 0 : 2;
    }
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        bool ok = true;
        if (a == "--font16") ok = load_glyphs(machine, v, sim::VideoBios::kFont16Off, 256 * 16);
        else if (a == "--font14") ok = load_glyphs(machine, v, sim::VideoBios::kFont14Off, 256 * 14);
        else if (a == "--font8") ok = load_glyphs(machine, v, sim::VideoBios::kFont8Off, 128 * 8);
        else if (a == "--script") script_path = v;
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "dosref: bad option %s %s\n", a.c_str(), v.c_str());
            return 2;
        }
    }
    opt.args.push_back("tviewtm");
    for (; i < argc; ++i) opt.args.push_back(argv[i]);
    opt.echo_console = true;
    if (!script_path.empty()) {
        std::string text, err;
        const bool read = host::read_file(script_path, text);
        if (!read || !host::parse_script(text, opt.script, err)) {
            std::fprintf(stderr, "dosref: %s: %s\n", script_path.c_str(), read ? err.c_str() : "cannot read");
            return 2;
        }
    }
    host::SessionResult r = host::run_session(machine, tviewtm_program, opt);
    if (r.end == host::SessionResult::Error) {
        std::fprintf(stderr, "dosref: %s\n", r.error.c_str());
        return 2;
    }
    if (r.end == host::SessionResult::StillRunning) {
        std::fprintf(stderr, "dosref: the program still ran after the script\n");
        return 3;
    }
    return r.status;
}
