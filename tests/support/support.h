// Test helpers: a machine bound to the test thread, temporary folders with
// fixture files, and in-process viewer runs under a script.
#pragma once
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/headless/session.h"
#include "sim/machine.h"
#include "formats/pcx_write.h"

int tviewtm_program(int argc, char** argv);
int vesamodes_program(int argc, char** argv);
int plomvex_program(int argc, char** argv);

namespace tt {

// A machine whose pc.h calls come from the test's own thread.
struct Bound {
    sim::Machine m;
    explicit Bound(sim::Card card = sim::Card::standard()) : m(std::move(card)) {
        sim::set_current_machine(&m);
    }
    ~Bound() { sim::set_current_machine(nullptr); }
};

struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    std::string write(const std::string& name, const std::string& bytes) const;
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;
};

// The fixture pictures of tests/support/fixtures.h (the test set): a 10 x 20
// pointer (colour 0 transparent, body 15, outline 7) and a 640 x 480
// background of colour 1 with rows 400..479 in colour 9.
pcx::Image pointer_image();
pcx::Image background_image();
std::vector<uint8_t> fixture_palette6();  // that palette as the DAC holds it
void write_pictures(const TempDir& dir);

struct Run {
    host::SessionResult result;
    std::vector<sim::Picture> shots;  // in script order
    std::vector<sim::RecordEntry> record;  // when the setup enabled it
    sim::DisplayMode mode;                 // at the end
    std::array<uint8_t, 768> dac{};        // at the end
};

// Runs the viewer in `dir` with the given arguments (argv[0] added) under
// `script`. `setup` may configure the machine first.
Run run_viewer(const TempDir& dir, const std::vector<std::string>& args, const std::string& script,
               const std::function<void(sim::Machine&)>& setup = {},
               sim::Card card = sim::Card::standard(), int (*entry)(int, char**) = tviewtm_program);

// A whole file's bytes; empty when it cannot be read.
std::string slurp(const std::string& path);

// Under CI (CI set, and not "false" or "0") every tool the tests use is
// installed by the test command: a missing one is a failure, never a skip.
bool under_ci();
// The first of `tools` that is not on the PATH; empty when all are there.
std::string missing(std::initializer_list<const char*> tools);
// For part of a test: true when `tool` is there; else a failure under CI,
// elsewhere a SKIP line naming what goes unchecked.
bool usable(const char* tool, const std::string& unchecked);

// Skips the test saying why, or fails it under CI.
#define TT_SKIP(reason)                                                                \
    do {                                                                               \
        if (tt::under_ci()) {                                                          \
            GTEST_FAIL() << (reason) << " (under CI nothing is skipped)";              \
        } else {                                                                       \
            GTEST_SKIP() << (reason);                                                  \
        }                                                                              \
    } while (0)
#define TT_NEED_TOOLS(...)                                                             \
    do {                                                                               \
        const std::string tt_missing_ = tt::missing({__VA_ARGS__});                    \
        if (!tt_missing_.empty()) TT_SKIP(tt_missing_ + " is not installed");          \
    } while (0)

// Runs a built executable; returns its exit status, stdout in `out`.
int run_process(const std::string& cmdline, std::string& out);

// The 8 x 16 glyph row r of character ch from the emulated ROM.
uint8_t glyph16(uint8_t ch, int r);

// True when the cell (col, row) of `pic` shows ch in colour `fg` over the
// pixels of `under` (same size as the screen).
bool cell_shows(const sim::Picture& pic, int col, int row, uint8_t ch, uint8_t fg,
                const std::vector<uint8_t>& under);

}  // namespace tt
