// The viewer given files that are not what it expects: texts that are
// directories, unreadable, empty, endless or full of control bytes, and
// pictures that are directories, missing, empty, truncated or absurdly wide.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/soak/model.h"
#include "tests/support/support.h"
#include "vesa/modes.h"
#include "viewer/limits.h"

namespace {

const char* kLook = "wait 1500\nmouse 300 300\nwait 20\nshot s.png\npress esc\nwait 30\nrelease esc\n";
const char* kPrint = "wait 1500\nshot s.png\npress p\nwait 30\nrelease p\nwait 2500\npress esc\n";

// A PCX header for a picture from (0, 0) to (xmax, ymax) and the given
// bytes after it: each byte below C0h is one pixel.
std::vector<uint8_t> raw_pcx(int xmax, int ymax, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> f(128, 0);
    f[0] = 0x0A, f[1] = 5, f[2] = 1, f[3] = 8;
    f[8] = static_cast<uint8_t>(xmax), f[9] = static_cast<uint8_t>(xmax >> 8);
    f[10] = static_cast<uint8_t>(ymax), f[11] = static_cast<uint8_t>(ymax >> 8);
    for (uint8_t v : data) f.push_back(v);  // (insert trips a false -Warray-bounds in GCC 12)
    return f;
}

// Descriptors this process has open.
size_t open_files() {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n += !e.path().empty();
    return n;
}

// The display mode when the program first wrote to the console.
struct Watch {
    static void setup(sim::Machine& m) {
        m.record.enabled = true;
        m.record.reads = false;
    }
    static const sim::RecordEntry* first_message(const std::vector<sim::RecordEntry>& record) {
        for (const auto& e : record)
            if (e.kind == sim::RecordEntry::Console) return &e;
        return nullptr;
    }
};

// What a run that stops at once shows: its status, its console, and whether
// its first message came in text mode (mode 3, nothing set before it).
struct Stop {
    int status = -1;
    std::string console;
    bool in_text_mode = false;
};

Stop stop_of(const tt::Run& run) {
    const sim::RecordEntry* m = Watch::first_message(run.record);
    return {run.result.status, run.result.console, m && m->value == 0 && m->where == 3};
}

// Root reads every file whatever its mode, and CI runs as root: there the
// run goes to a child process that first becomes an ordinary user (nobody).
Stop stop_as_user(const tt::TempDir& d, const std::string& name) {
    if (geteuid() != 0) return stop_of(tt::run_viewer(d, {name}, "wait 100\n", Watch::setup));
    chmod(d.path.c_str(), 0755);
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        Stop s = stop_of(tt::run_viewer(d, {name}, "wait 100\n", Watch::setup));
        std::string out = std::to_string(s.status) + (s.in_text_mode ? " 1\n" : " 0\n") + s.console;
        _exit(write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 3);
    }
    close(fds[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the child as nobody ended with " << st;
    Stop s;
    size_t nl = got.find('\n');
    if (nl == std::string::npos) return s;
    s.status = std::atoi(got.c_str());
    s.in_text_mode = got[nl - 1] == '1';
    s.console = got.substr(nl + 1);
    return s;
}

TEST(BadFiles, TextThatCannotBeOpenedIsReportedInTextMode) {
    struct Case { const char* what; bool unreadable; } cases[] = {{"directory", false}, {"unreadable", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tt::TempDir d;
        tt::write_pictures(d);
        std::string name = "T.TXT";
        Stop s;
        if (c.unreadable) {
            chmod(d.write(name, "text\n").c_str(), 0);
            s = stop_as_user(d, name);
        } else {
            std::filesystem::create_directory(d.path + "/" + name);
            s = stop_of(tt::run_viewer(d, {name}, "wait 100\n", Watch::setup));
        }
        EXPECT_EQ(s.status, 1);
        EXPECT_EQ(s.console, "Kritischer Fehler: Textdatei nicht gefunden.\n");
        EXPECT_TRUE(s.in_text_mode);
    }
}

TEST(BadFiles, EmptyTextShowsThePictureAndPrintsOnlyTheBox) {
    tt::TempDir d;
    tt::write_pictures(d);
    d.write("LEER.TXT", "");
    auto run = tt::run_viewer(d, {"LEER.TXT"}, kPrint);
    ASSERT_EQ(run.result.end, host::SessionResult::Exited) << run.result.error;
    EXPECT_EQ(run.result.status, 0);
    ASSERT_EQ(run.shots.size(), 1u);
    std::vector<uint8_t> want = tt::background_image().pixels;
    model::draw_pointer(want, tt::pointer_image().pixels, 0, 0);
    EXPECT_EQ(run.shots[0].pixels, want);
    const auto& p = run.result.printer;
    EXPECT_TRUE(model::starts_with_box(p));
    EXPECT_EQ(p.size(), model::kBoxBytes + 1);
    EXPECT_EQ(p.back(), 0x0C);
}

// Text that never ends: reading stops with the 600 slots full, the viewer
// shows the first page, prints and quits on Esc. A FIFO of short lines
// gives 600 lines; /dev/zero never sends a line feed, so its NULs fill the
// slots but form no line: no text, and a printout of the box alone.
TEST(BadFiles, EndlessTextStopsWhenTheLineTableIsFull) {
    struct Case { const char* what; bool fifo; } cases[] = {{"/dev/zero", false}, {"a FIFO", true}};
    for (const auto& c : cases) {
        tt::TempDir d;
        tt::write_pictures(d);
        std::string name = c.fifo ? "ENDLOS.TXT" : "/dev/zero";
        std::atomic<bool> stop{false}, done{false};
        std::thread writer;
        auto old_pipe = std::signal(SIGPIPE, SIG_IGN);
        if (c.fifo) {
            ASSERT_EQ(mkfifo((d.path + "/" + name).c_str(), 0600), 0);
            // The viewer's open waits for this writer, and its reads for
            // these lines; the writer ends when the viewer closes the file.
            writer = std::thread([&, path = d.path + "/" + name] {
                int fd = open(path.c_str(), O_WRONLY);
                char line[32];
                for (int i = 0; fd >= 0 && !stop; ++i) {
                    int n = std::snprintf(line, sizeof line, "Zeile %04d\n", i % 10000);
                    if (write(fd, line, n) != n) break;
                }
                if (fd >= 0) close(fd);
                done = true;
            });
        }
        auto run = tt::run_viewer(d, {name}, kPrint);
        if (c.fifo) {
            // Should the viewer have left the writer waiting, read it dry.
            stop = true;
            int fd = open((d.path + "/" + name).c_str(), O_RDONLY | O_NONBLOCK);
            char sink[4096];
            while (!done)
                if (fd < 0 || read(fd, sink, sizeof sink) <= 0) std::this_thread::yield();
            if (fd >= 0) close(fd);
            writer.join();
        }
        std::signal(SIGPIPE, old_pipe);

        ASSERT_EQ(run.result.end, host::SessionResult::Exited) << c.what << ": " << run.result.error;
        EXPECT_EQ(run.result.status, 0) << c.what;
        ASSERT_EQ(run.shots.size(), 1u) << c.what;
        EXPECT_FALSE(run.mode.graphics);
        std::vector<model::Line> slots;
        for (int i = 0; c.fifo && i < kMaxLines; ++i) {
            std::string s = "Zeile " + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i);
            slots.emplace_back(s.begin(), s.end());
        }
        std::vector<uint8_t> want = tt::background_image().pixels;
        model::draw_page(want, slots, 0);
        model::draw_pointer(want, tt::pointer_image().pixels, 0, 0);
        EXPECT_EQ(run.shots[0].pixels, want) << c.what;
        const auto& p = run.result.printer;
        model::Line body = model::printout_body(slots);
        ASSERT_EQ(p.size(), model::kBoxBytes + body.size()) << c.what;
        EXPECT_TRUE(std::equal(body.begin(), body.end(), p.begin() + model::kBoxBytes)) << c.what;
    }
}

// Control and high bytes are all drawn from the ROM font; a NUL ends the line.
TEST(BadFiles, ControlAndHighBytesAreDrawnAsGlyphs) {
    std::vector<std::string> lines(4);
    for (int b = 0x01; b < 0x20; ++b)
        if (b != '\n' && b != '\r' && b != 0x1A) lines[0] += static_cast<char>(b);
    for (int b = 0x7F; b <= 0xFF; ++b)
        if (b != 0xF8) lines[b < 0xC0 ? 1 : 2] += static_cast<char>(b);
    lines[3] = std::string("A\0B", 3);
    tt::TempDir d;
    tt::write_pictures(d);
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    d.write("BOX.TXT", text);
    auto run = tt::run_viewer(d, {"BOX.TXT"}, kLook);
    ASSERT_EQ(run.result.end, host::SessionResult::Exited) << run.result.error;
    ASSERT_EQ(run.shots.size(), 1u);
    auto under = tt::background_image().pixels;
    for (int row = 0; row < 3; ++row)
        for (size_t col = 0; col < lines[row].size(); ++col)
            EXPECT_TRUE(tt::cell_shows(run.shots[0], static_cast<int>(col), row,
                                       static_cast<uint8_t>(lines[row][col]), 255, under))
                << "byte " << int(static_cast<uint8_t>(lines[row][col]));
    EXPECT_TRUE(tt::cell_shows(run.shots[0], 0, 3, 'A', 255, under));
    EXPECT_TRUE(tt::cell_shows(run.shots[0], 1, 3, ' ', 255, under));  // B stays unseen
}

TEST(BadFiles, PictureThatCannotBeOpenedEndsInTextModeWithAMessage) {
    struct Case {
        const char* file;
        bool directory;
        const char* message;
    } cases[] = {
        {"plomvex3.vxg", true, "PCX-Datei kann nicht geladen werden!"},
        {"plomvex3.vxg", false, "PCX-Datei kann nicht geladen werden!"},
        {"plomvex4.vxg", true, "PCX-Datei kann nicht geladen werden!\n"},
        {"plomvex4.vxg", false, "PCX-Datei kann nicht geladen werden!\n"},
    };
    for (const auto& c : cases) {
        tt::TempDir d;
        tt::write_pictures(d);
        d.write("T.TXT", "Hallo\n");
        std::filesystem::remove(d.path + "/" + c.file);
        if (c.directory) std::filesystem::create_directory(d.path + "/" + c.file);
        size_t fds = open_files();
        auto run = tt::run_viewer(d, {"T.TXT"}, "wait 3000\n", Watch::setup);
        std::string what = std::string(c.file) + (c.directory ? " as a directory" : " missing");
        EXPECT_EQ(open_files(), fds) << what << ": the text file stays open after the exit";
        EXPECT_EQ(run.result.status, 1) << what;
        EXPECT_EQ(run.result.console, c.message) << what;
        const sim::RecordEntry* m = Watch::first_message(run.record);
        ASSERT_NE(m, nullptr) << what;
        EXPECT_TRUE(m->value == 0 && m->where == 3) << what;
    }
}

// Pictures that end early: what is missing is colour 255 (runs of 63, the
// last one running on past the picture). An empty file reads as all FFh: a
// 1 x 1 picture whose one run of 63 is drawn all the same.
TEST(BadFiles, EmptyAndTruncatedPicturesEndInColour255) {
    std::vector<uint8_t> cut;  // the first 1000 pixels of a 640 x 480 picture
    for (int i = 0; i < 1000; ++i) cut.push_back(static_cast<uint8_t>(i % 0xC0));
    std::vector<uint8_t> stub(50, 3);  // a quarter of the pointer
    std::vector<uint8_t> empty_pointer(200, 0), cut_pointer = stub, empty_screen(640 * 480, 0), cut_screen = cut;
    std::fill(empty_pointer.begin(), empty_pointer.begin() + 63, 255);
    cut_pointer.resize(200, 255);
    for (int y = 0; y < 63; ++y) empty_screen[y * 640] = 255;
    cut_screen.resize(640 * 480, 255);
    const std::vector<uint8_t> fixture_pointer = tt::pointer_image().pixels, fixture_screen = tt::background_image().pixels;
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const std::vector<uint8_t>& pointer;  // as decoded
        const std::vector<uint8_t>& screen;
    } cases[] = {
        {"plomvex3.vxg", {}, empty_pointer, fixture_screen},
        {"plomvex3.vxg", raw_pcx(9, 19, stub), cut_pointer, fixture_screen},
        {"plomvex4.vxg", {}, fixture_pointer, empty_screen},
        {"plomvex4.vxg", raw_pcx(639, 479, cut), fixture_pointer, cut_screen},
    };
    for (const auto& c : cases) {
        std::string what = std::string(c.file) + (c.bytes.empty() ? " empty" : " truncated");
        tt::TempDir d;
        tt::write_pictures(d);
        d.write("T.TXT", "");
        // A run with the whole pointer first: nothing of it may stay behind.
        ASSERT_EQ(tt::run_viewer(d, {"T.TXT"}, kLook).result.status, 0);
        d.write(c.file, c.bytes);
        auto run = tt::run_viewer(d, {"T.TXT"}, kLook);
        ASSERT_EQ(run.result.end, host::SessionResult::Exited) << what << ": " << run.result.error;
        EXPECT_EQ(run.result.status, 0) << what;
        ASSERT_EQ(run.shots.size(), 1u) << what;
        std::vector<uint8_t> want = c.screen;
        model::draw_pointer(want, c.pointer, 300, 300);
        EXPECT_EQ(run.shots[0].pixels, want) << what;
    }
}

// A truncated background 65536 pixels wide: its rows never advance, and the
// filler went on for billions of pixels. Now the viewer gets to its page.
TEST(BadFiles, AnAbsurdlyWideTruncatedBackgroundLoadsQuickly) {
    struct Case { int xmax, ymax; } cases[] = {{0xFFFF, 0xFFFE}, {0xFFFE, 4000}};
    for (const auto& c : cases) {
        tt::TempDir d;
        tt::write_pictures(d);
        d.write("T.TXT", "");
        d.write("plomvex4.vxg", raw_pcx(c.xmax, c.ymax, {1, 2, 3}));
        auto run = tt::run_viewer(d, {"T.TXT"}, kLook);
        ASSERT_EQ(run.result.end, host::SessionResult::Exited) << run.result.error;
        ASSERT_EQ(run.shots.size(), 1u);
        // Later rows (or, 65536 wide, the same row again) cover the three
        // pixels of the file too: all the picture reaches is colour 255.
        std::vector<uint8_t> want(640 * 480, 255);
        if (c.xmax == 0xFFFF) std::fill(want.begin() + 32768, want.end(), 0);  // x wraps to negative
        model::draw_pointer(want, tt::pointer_image().pixels, 300, 300);
        EXPECT_EQ(run.shots[0].pixels, want) << c.xmax;
    }
}

}  // namespace

namespace {

// Found by the fuzzer: a card listing mode 3DFFh as 640 x 480 x 8. The BIOS
// described it (4F01h looks up 14 bits) but would not set it (4F02h kept 9),
// so the viewer drew into a text screen.
TEST(BadFiles, ACardModeWithHighNumberBitsIsSetAsDescribed) {
    sim::Card card;
    card.modes = {{0x3DFF, 0x1B, 4, 8, 1, 640, 480, 672, 64, 64}};
    tt::Bound b(card);
    initVESAgrph(640, 480);
    EXPECT_TRUE(b.m.mode.graphics);
    EXPECT_EQ(b.m.mode.number, 0x3DFF);
    EXPECT_EQ(b.m.mode.width, 640);
    EXPECT_EQ(b.m.mode.pitch, 672);
}

}  // namespace
