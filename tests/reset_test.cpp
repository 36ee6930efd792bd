// Machine::reset: after a whole viewer run, the machine is as it was when
// switched on, so one machine can serve input after input (the fuzzers).
#include <gtest/gtest.h>

#include "tests/support/support.h"
#include "vesa/modes.h"
#include "vesa/palette.h"

namespace {

// Compares `m` with a machine that was only constructed: clock at zero, video memory, both
// windows, palette and mode. It also requires idle keyboard and mouse, an online and empty
// printer, no open files and an empty console. Low memory is sampled at every 97th address below
// 0xA0000, while the ROM is compared byte by byte.
void expect_power_on(sim::Machine& m, const sim::Machine& fresh) {
    EXPECT_EQ(m.now(), 0u);
    EXPECT_EQ(m.vram.bytes(), fresh.vram.bytes());
    EXPECT_EQ(m.vram.window(0), 0u);
    EXPECT_EQ(m.vram.window(1), 0u);
    EXPECT_EQ(m.dac.palette(), fresh.dac.palette());
    EXPECT_EQ(m.mode.graphics, fresh.mode.graphics);
    EXPECT_EQ(m.mode.number, fresh.mode.number);
    EXPECT_FALSE(m.attr.blanked());
    EXPECT_FALSE(m.keyboard.held());
    EXPECT_FALSE(m.keyboard.has_key());
    EXPECT_EQ(m.keyboard.latch(), 0);
    EXPECT_EQ(m.mouse.buttons(), 0);
    EXPECT_EQ(m.mouse.x(), fresh.mouse.x());
    EXPECT_TRUE(m.printer.online());
    EXPECT_TRUE(m.printer.output().empty());
    EXPECT_TRUE(m.open_files.empty());
    EXPECT_EQ(m.take_console(), "");
    for (uint32_t a = 0; a < 0xA0000; a += 97)
        ASSERT_EQ(m.mem.read(a), fresh.mem.read(a)) << std::hex << a;
    for (uint16_t off = 0; off < sim::Memory::kRomSize; ++off)
        ASSERT_EQ(m.mem.rom_read(off), fresh.mem.rom_read(off)) << std::hex << off;
}

TEST(Reset, AfterAViewerRunTheMachineIsAsSwitchedOn) {
    tt::TempDir dir;
    tt::write_pictures(dir);
    dir.write("T.TXT", "Eine Zeile\n^2bunt\n");
    sim::Machine fresh;
    sim::Machine m;
    m.drive.set_folder(dir.path);
    host::SessionOptions opt;
    opt.args = {"tviewtm", "T.TXT"};
    std::string err;
    // Left in the middle: a key held, a button down, the printer offline.
    ASSERT_TRUE(host::parse_script("wait 1500\nmouse 200 100\nbutton left down\npress x\nprinter offline\nwait 100\n",
                                   opt.script, err));
    opt.grace_us = 0;
    host::run_session(m, tviewtm_program, opt, [](auto&&...) { return true; });
    // Still in graphics mode shows the session stopped mid-run, so the reset starts from a used
    // machine.
    ASSERT_TRUE(m.mode.graphics);
    m.reset();
    expect_power_on(m, fresh);

    // And it runs the viewer again from there, to the same first screen.
    tt::Run again = tt::run_viewer(dir, {"T.TXT"}, "wait 1500\nshot a\n", {});
    host::SessionOptions opt2;
    opt2.args = {"tviewtm", "T.TXT"};
    ASSERT_TRUE(host::parse_script("wait 1500\nshot a\n", opt2.script, err));
    std::vector<sim::Picture> shots;
    host::run_session(m, tviewtm_program, opt2, [&](const host::Command&, const sim::Picture& p, std::string&) {
        shots.push_back(p);
        return true;
    });
    ASSERT_EQ(shots.size(), 1u);
    ASSERT_EQ(again.shots.size(), 1u);
    EXPECT_EQ(shots[0].pixels, again.shots[0].pixels);
    EXPECT_EQ(shots[0].dac, again.shots[0].dac);
}

TEST(Reset, TakesAnotherCard) {
    tt::Bound b;
    // Puts the bound machine into a graphics mode first, so the reset has state to undo.
    initVESAgrph(640, 480);
    sim::Card small = sim::Card::standard();
    small.memory_bytes = 256u << 10;
    small.oem = "klein";
    // Resetting with a 256 KiB card must give the same power-on state as constructing a machine
    // with that card, including the smaller video memory.
    b.m.reset(small);
    sim::Machine fresh(small);
    expect_power_on(b.m, fresh);
    EXPECT_EQ(b.m.vram.bytes().size(), 256u << 10);
}

}  // namespace
