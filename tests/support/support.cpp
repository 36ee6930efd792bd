/*
 * Test helpers: temporary folders that remove themselves, the fixture pictures under the names
 * tests use, an in-process viewer run that keeps each screenshot its script takes, shell checks
 * for external tools that fail under CI instead of skipping, and a pixel check of text cells
 * against the emulated ROM font.
 */
#include "tests/support/support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "formats/read_file.h"
#include "sim/font_rom.h"
#include "tests/support/fixtures.h"

namespace tt {

TempDir::TempDir() {
    char tmpl[] = "/tmp/tviewtm-test-XXXXXX";
    path = mkdtemp(tmpl);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Owner rights come back first so a folder a test made unreadable can still be removed; both
    // calls report errors into ec instead of throwing them.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path, ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    std::string p = path + "/" + name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

std::string TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    return write(name, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> fixture_palette6() {
    auto p = fixtures::palette();
    // Shifting right by two turns the file's 8-bit components into the DAC's 6-bit ones: 252
    // becomes 63.
    for (auto& v : p) v = static_cast<uint8_t>(v >> 2);
    return p;
}

pcx::Image pointer_image() { return fixtures::pointer(); }
pcx::Image background_image() { return fixtures::background(); }
void write_pictures(const TempDir& dir) { fixtures::write_pictures(dir.path); }

Run run_viewer(const TempDir& dir, const std::vector<std::string>& args, const std::string& script,
               const std::function<void(sim::Machine&)>& setup, sim::Card card,
               int (*entry)(int, char**)) {
    Run run;
    host::SessionOptions opt;
    opt.args.push_back("tviewtm");
    opt.args.insert(opt.args.end(), args.begin(), args.end());
    std::string err;
    if (!host::parse_script(script, opt.script, err)) {
        run.result.end = host::SessionResult::Error;
        run.result.error = err;
        return run;
    }
    auto cwd = std::filesystem::current_path();
    // The viewer opens its files by relative name, so it runs inside dir; the old folder is
    // restored once the session returns.
    std::filesystem::current_path(dir.path);
    sim::Machine m(std::move(card));
    if (setup) setup(m);
    run.result = host::run_session(m, entry, opt,
                                   [&](const host::Command&, const sim::Picture& p, std::string&) {
                                       run.shots.push_back(p);
                                       return true;
                                   });
    std::filesystem::current_path(cwd);
    run.record = std::move(m.record.entries);
    run.mode = m.mode;
    run.dac = m.dac.palette();
    return run;
}

std::string slurp(const std::string& path) {
    std::string bytes;
    host::read_file(path, bytes);
    return bytes;
}

int run_process(const std::string& cmdline, std::string& out) {
    out.clear();
    FILE* p = popen(cmdline.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int st = pclose(p);
    // A process ended by a signal gives -1, as a failed popen does.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool under_ci() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::strcmp(ci, "false") != 0 && std::strcmp(ci, "0") != 0;
}

std::string missing(std::initializer_list<const char*> tools) {
    std::string out;
    for (const char* t : tools)
        if (run_process(std::string("command -v ") + t + " >/dev/null 2>&1", out) != 0) return t;
    return {};
}

bool usable(const char* tool, const std::string& unchecked) {
    if (missing({tool}).empty()) return true;
    if (under_ci()) {
        ADD_FAILURE() << tool << " is not installed (under CI nothing is skipped)";
        return false;
    }
    std::printf("SKIP: %s is not installed: %s unchecked\n", tool, unchecked.c_str());
    // Each skip is also appended to the file TVIEWTM_SKIPS names; outside a running test, suite
    // and name are written empty.
    if (const char* list = std::getenv("TVIEWTM_SKIPS"))  // tools/test-all.sh lists them at the end
        if (FILE* f = std::fopen(list, "a")) {
            const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
            std::fprintf(f, "%s.%s: %s is not installed: %s unchecked\n", t ? t->test_suite_name() : "",
                         t ? t->name() : "", tool, unchecked.c_str());
            std::fclose(f);
        }
    return false;
}

// Each character has 16 one-byte rows: row 3 of 0x41 is byte 1043.
uint8_t glyph16(uint8_t ch, int r) { return sim::kRomFont16[ch * 16 + r]; }

bool cell_shows(const sim::Picture& pic, int col, int row, uint8_t ch, uint8_t fg,
                const std::vector<uint8_t>& under) {
    for (int r = 0; r < 16; ++r)
        for (int j = 0; j < 8; ++j) {
            // For col 2, row 1, r 0, j 0 on a 640-wide picture, i is 16 * 640 + 16 = 10256.
            size_t i = static_cast<size_t>(row * 16 + r) * pic.width + col * 8 + j;
            // Bit 0x80 is the leftmost pixel; a set bit wants fg, a clear one the pixel of under
            // at the same place.
            uint8_t want = (glyph16(ch, r) & (0x80 >> j)) ? fg : under[i];
            if (pic.pixels[i] != want) return false;
        }
    return true;
}

}  // namespace tt
