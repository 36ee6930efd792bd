// Idle skipping changes nothing the program or the reader can see: each
// script gives the same screens, palette writes, printer bytes and console
// text at the same virtual times with the clock skipping and without.
#include <gtest/gtest.h>

#include "sim/vga.h"
#include "tests/support/support.h"
#include "vesa/palette.h"

namespace {

struct Case {
    const char* name;
    std::string script;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string hold(const std::string& k, int ms) {
    return "press " + k + "\nwait " + std::to_string(ms) + "\nrelease " + k + "\nwait 150\n";
}
std::string click(int x, int y, int ms) {
    return "mouse " + std::to_string(x) + " " + std::to_string(y) + "\nwait 30\nbutton left down\nwait " +
           std::to_string(ms) + "\nbutton left up\nwait 120\n";
}
const std::string kQuit = "press esc\nwait 40\nrelease esc\nwait 1500\nshot end\n";

const Case kCases[] = {
    {"Fades", "wait 170\nshot a\nwait 400\nshot b\nwait 900\nshot c\npress esc\nwait 30\nrelease esc\n"
              "wait 300\nshot d\nwait 1500\n"},
    {"HeldKeysRepeat", "wait 1200\n" + hold("pgdn", 1300) + "shot a\n" + hold("x", 900) + hold("pgup", 700) +
                           "shot b\nmouse 100 100\nwait 37\nshot c\n" + kQuit},
    {"PagingClicks", "wait 1200\n" + click(590, 430, 250) + "shot a\n" + click(600, 440, 5) + click(490, 420, 600) +
                         "shot b\n" + click(590, 402, 90) + "mouse 0 0\nwait 13\nshot c\n" + kQuit},
    {"PrinterOffline", "wait 1200\nprinter offline\n" + hold("p", 80) + "wait 700\nshot a\nprinter online\n"
                       "wait 40\nprinter offline\nwait 300\nprinter online\nwait 1500\nshot b\n" +
                           click(70, 440, 120) + "wait 1500\n" + kQuit},
};

std::string article() {
    std::string t;
    for (int i = 0; i < 70; ++i)
        t += "^" + std::string(1, static_cast<char>('1' + i % 9)) + "Zeile " + std::to_string(i) +
             " \xF8\x07mit Farbe^01 ^roh^00 und mehr\n";
    return t;
}

// What the program left behind that a reader or a test can see: every
// write and state-changing call, when it happened.
std::vector<sim::RecordEntry> writes(const std::vector<sim::RecordEntry>& rec) {
    std::vector<sim::RecordEntry> out;
    for (const auto& e : rec)
        if (e.kind != sim::RecordEntry::In) out.push_back(e);
    return out;
}

bool same_entry(const sim::RecordEntry& a, const sim::RecordEntry& b) {
    return a.kind == b.kind && a.where == b.where && a.value == b.value && a.time == b.time &&
           a.regs.ax == b.regs.ax && a.regs.bx == b.regs.bx && a.regs.cx == b.regs.cx && a.regs.dx == b.regs.dx;
}

class IdleSkip : public ::testing::TestWithParam<Case> {};

TEST_P(IdleSkip, SameScreensPaletteAndPrinterAtTheSameTimes) {
    tt::TempDir dir;
    tt::write_pictures(dir);
    dir.write("T.TXT", article());
    tt::Run runs[2];
    for (int skip = 0; skip < 2; ++skip) {
        runs[skip] = tt::run_viewer(dir, {"T.TXT"}, GetParam().script, [&, skip](sim::Machine& m) {
            m.idle_skip = skip != 0;
            m.record.enabled = true;
            m.record.reads = false;
        });
    }
    // The skipping run did skip; the other simulated every access.
    const tt::Run& off = runs[0];
    const tt::Run& on = runs[1];
    ASSERT_EQ(off.result.end, host::SessionResult::Exited) << off.result.error;
    ASSERT_EQ(on.result.end, host::SessionResult::Exited) << on.result.error;
    EXPECT_EQ(on.result.status, off.result.status);
    EXPECT_EQ(on.result.console, off.result.console);
    EXPECT_EQ(on.result.printer, off.result.printer);
    ASSERT_EQ(on.shots.size(), off.shots.size());
    for (size_t i = 0; i < on.shots.size(); ++i) {
        EXPECT_EQ(on.shots[i].pixels, off.shots[i].pixels) << "shot " << i;
        EXPECT_EQ(on.shots[i].dac, off.shots[i].dac) << "shot " << i;
        EXPECT_EQ(on.shots[i].blanked, off.shots[i].blanked) << "shot " << i;
    }
    EXPECT_EQ(on.dac, off.dac);
    auto a = writes(off.record), b = writes(on.record);
    ASSERT_EQ(a.size(), b.size());
    size_t dac_writes = 0, strobes = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(same_entry(a[i], b[i])) << "entry " << i << " at " << a[i].time << " / " << b[i].time;
        dac_writes += a[i].kind == sim::RecordEntry::Out && a[i].where == 0x3C9;
        strobes += a[i].kind == sim::RecordEntry::Out && a[i].where == 0x37A;
    }
    EXPECT_GT(dac_writes, 0u);
    if (std::string(GetParam().name) == "PrinterOffline") {
        EXPECT_GT(strobes, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, IdleSkip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

// A machine whose drive holds the pictures and the article T.TXT.
struct OnArticle {
    tt::TempDir dir;
    sim::Machine m;
    OnArticle() {
        tt::write_pictures(dir);
        dir.write("T.TXT", article());
        m.drive.set_folder(dir.path);
    }
};

// The skipping run passes most of an idle session's time over: the idle
// main loop, the retrace waits of the fades.
TEST(IdleSkip, PassesOverMostOfAnIdleSession) {
    OnArticle a;
    sim::Machine& m = a.m;
    host::SessionOptions opt;
    opt.args = {"tviewtm", "T.TXT"};
    std::string err;
    ASSERT_TRUE(host::parse_script("wait 3000\n" + kQuit, opt.script, err));
    auto r = host::run_session(m, tviewtm_program, opt, [](auto&&...) { return true; });
    ASSERT_EQ(r.end, host::SessionResult::Exited);
    EXPECT_GT(m.skipped_us, m.now() * 9 / 10);
}

// A BIOS wait (INT 15h, 86h) with a key repeating under it: the same keys
// in the buffer and the same end time, skipping or not.
TEST(IdleSkip, BiosWaitWithKeyRepeats) {
    uint64_t end[2];
    std::vector<uint16_t> keys[2];
    for (int skip = 0; skip < 2; ++skip) {
        tt::Bound b;
        b.m.idle_skip = skip != 0;
        uint64_t limits = 0;
        b.m.limit = 250000;
        b.m.on_limit = [&] {
            ++limits;
            if (limits == 1) b.m.keyboard.press(0x1E, false, b.m.now());
            if (limits == 8) b.m.keyboard.release(0x1E, false, b.m.now());
            b.m.limit = b.m.now() + 250000;
        };
        mydelay(0x0020, 0x1234);  // 2.1 s
        end[skip] = b.m.now();
        while (b.m.keyboard.has_key()) keys[skip].push_back(b.m.keyboard.take_key());
        b.m.on_limit = nullptr;
        if (skip) {
            EXPECT_GT(b.m.skipped_us, 2000000u);
        }
    }
    EXPECT_EQ(end[0], end[1]);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_GT(keys[0].size(), 5u);
}

// In a BIOS wait the machine tells its host how long the program is quiet:
// an INT 15h wait until its end, keys or not; a wait for a key (INT 16h)
// until input comes.
TEST(IdleSkip, BiosWaitsSayUntilWhenTheProgramIsQuiet) {
    tt::Bound b;
    sim::Machine& m = b.m;
    std::vector<uint64_t> quiet;
    auto each_limit = [&](int press_at, int release_at) {
        quiet.clear();
        m.limit = m.now() + 100000;
        m.on_limit = [&, press_at, release_at] {
            quiet.push_back(m.quiet_until());
            int n = static_cast<int>(quiet.size());
            if (n == press_at) m.keyboard.press(0x1E, false, m.now());
            if (n == release_at) m.keyboard.release(0x1E, false, m.now());
            m.limit = m.now() + 100000;
        };
    };
    each_limit(3, 4);
    mydelay(0x000F, 0x4240);  // 1 s; a hand-over at its very end finds it over
    ASSERT_GE(quiet.size(), 9u);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(quiet[i], m.now()) << "the wait's end, hand-over " << i;
    EXPECT_EQ(m.getch(), 'a');  // typed during the wait
    each_limit(5, 6);
    EXPECT_EQ(m.getch(), 'a');
    m.on_limit = nullptr;
    ASSERT_EQ(quiet.size(), 5u);
    for (uint64_t q : quiet) EXPECT_EQ(q, UINT64_MAX);
    EXPECT_EQ(m.quiet_until(), 0u) << "the program runs on";
}

// The viewer on its page, at rest: the machine says it waits for input, and
// says no while a key is held (its repeat is new input), while a page change
// runs, or before the picture is up.
TEST(IdleSkip, TellsWhenTheProgramWaitsForInput) {
    OnArticle a;
    sim::Machine& m = a.m;
    sim::Program prog(m, tviewtm_program, {"tviewtm", "T.TXT"});
    auto frame = [&] { return prog.run_until(sim::InputStatus::next_retrace(m.now())); };
    ASSERT_TRUE(frame());
    EXPECT_FALSE(m.waits_for_input()) << "starting up";
    while (m.now() < 3000000) ASSERT_TRUE(frame());
    EXPECT_TRUE(m.waits_for_input()) << "at rest on the first page";
    m.keyboard.press(0x51, true, m.now());
    ASSERT_TRUE(frame());
    EXPECT_FALSE(m.waits_for_input()) << "page down held";
    m.keyboard.release(0x51, true, m.now());
    ASSERT_TRUE(frame());
    EXPECT_FALSE(m.waits_for_input()) << "paging";
    while (m.now() < 6000000) ASSERT_TRUE(frame());
    EXPECT_TRUE(m.waits_for_input()) << "at rest on the second page";
    prog.kill();
}

}  // namespace
