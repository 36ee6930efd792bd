// A printer taken offline while the viewer prints loses nothing: whatever
// moment the host switches it, the byte being handed over is taken, the
// next waits until it is back, and the printout comes out byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "formats/pcx_write.h"
#include "sim/printer.h"
#include "sim/program.h"
#include "tests/support/support.h"
#include "viewer/limits.h"

namespace {

constexpr uint64_t kMs = 1000;
constexpr uint64_t kPressAt = 1500 * kMs;  // P goes down; the print starts soon after

std::string article(int lines) {
    std::string t;
    for (int i = 0; i < lines; ++i)
        t += "^" + std::string(1, static_cast<char>('1' + i % 5)) + "Zeile " + std::to_string(i) +
             ": der Drucker nimmt jedes Byte, das ihm \xFC" "bergeben wird, auch \xF8\x07offline.\n";
    return t;
}

struct Printout {
    std::vector<uint8_t> bytes;
    std::vector<uint64_t> strobes;  // when each byte's strobe went up (only when asked)
};

// The viewer on `text`, P pressed at 1.5 s and released 100 ms later; the
// host switches the printer at the given moments (offline at the first,
// online at the second, ...). Runs until the form feed, or 30 s.
Printout print(const std::string& text, const std::vector<uint64_t>& toggles, bool record = false) {
    sim::Machine m;
    m.drive.use_memory();
    m.drive.put("T.TXT", std::vector<uint8_t>(text.begin(), text.end()));
    m.drive.put(kPointerPicture, pcx::encode(tt::pointer_image()));
    m.drive.put(kScreenPicture, pcx::encode(tt::background_image()));
    m.record.enabled = record;
    m.record.reads = false;
    sim::Program prog(m, tviewtm_program, {"tviewtm", "T.TXT"});
    struct Event { uint64_t t; int what; };  // 0 press, 1 release, 2 offline, 3 online
    std::vector<Event> events{{kPressAt, 0}, {kPressAt + 100 * kMs, 1}};
    for (size_t k = 0; k < toggles.size(); ++k) events.push_back({toggles[k], k % 2 ? 3 : 2});
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
    Printout out;
    auto done = [&] { return !out.bytes.empty() && out.bytes.back() == 0x0C; };
    auto run = [&](uint64_t t) {
        prog.run_until(t);
        for (uint8_t b : m.printer.take()) out.bytes.push_back(b);
    };
    for (const Event& e : events) {
        run(e.t);
        switch (e.what) {
            case 0: m.keyboard.press(0x19, false, m.now()); break;
            case 1: m.keyboard.release(0x19, false, m.now()); break;
            default: m.printer.set_online(e.what == 3); break;
        }
    }
    for (uint64_t t = events.back().t; !done() && t < 30'000 * kMs;) run(t += 100 * kMs);
    uint8_t control = 0x0C;
    for (const auto& e : m.record.entries)
        if (e.kind == sim::RecordEntry::Out && e.where == 0x37A) {
            if ((e.value & 1) && !(control & 1)) out.strobes.push_back(e.time);
            control = e.value;
        }
    return out;
}

// Byte-exact and in order, or where the first difference is.
::testing::AssertionResult same(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    if (got == want) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return ::testing::AssertionFailure() << got.size() << " bytes instead of " << want.size() << ", first difference at byte "
                                         << i;
}

// Offline for `period` from `from`, back for `period`, ... `times` times.
std::vector<uint64_t> toggling(uint64_t from, uint64_t period, int times) {
    std::vector<uint64_t> t;
    for (int k = 0; k < 2 * times; ++k) t.push_back(from + k * period);
    return t;
}

struct Sweep {
    int moments = 0, bytes = 0;
};

// Offline at every `step` µs from `first` to `last`, for each period.
Sweep sweep(const std::string& text, const Printout& ref, uint64_t first, uint64_t last, uint64_t step,
            const std::vector<uint64_t>& periods) {
    Sweep s;
    for (uint64_t period : periods)
        for (uint64_t t = first; t <= last; t += step) {
            Printout p = print(text, {t, t + period});
            EXPECT_TRUE(same(p.bytes, ref.bytes)) << "offline at " << t << " us for " << period << " us";
            if (p.bytes != ref.bytes) return s;
            s.moments++;
            s.bytes += static_cast<int>(p.bytes.size());
        }
    return s;
}

// The device alone: switched off, it still takes the one strobe that may be
// on its way; a program strobing on without looking at the status loses
// the bytes after it, and switching off twice grants no second one.
TEST(PrinterOffline, OfflineTakesOnlyTheByteOnItsWay) {
    sim::Printer pr;
    auto strobe = [&pr](uint8_t v, uint64_t at) {
        pr.write_data(v);
        pr.write_control(0x0D, at);
        pr.write_control(0x0C, at + 1);
    };
    strobe('a', 0);
    pr.set_online(false);
    pr.set_online(false);
    strobe('b', 100);
    strobe('c', 200);
    EXPECT_EQ(pr.read_status(300) & 0x80, 0) << "offline reads busy";
    pr.set_online(true);
    strobe('d', 400);
    EXPECT_EQ(pr.output(), (std::vector<uint8_t>{'a', 'b', 'd'}));
}

const std::vector<uint64_t> kPeriods = {1 * kMs, 10 * kMs, 100 * kMs, 1000 * kMs};

// The case that lost byte 554: 20 lines, offline 131 ms after P for 5 ms.
TEST(PrinterOffline, ShortlyDuringThePrintoutLosesNoByte) {
    const std::string text = article(20);
    Printout ref = print(text, {});
    ASSERT_FALSE(ref.bytes.empty());
    ASSERT_EQ(ref.bytes.back(), 0x0C);
    for (uint64_t at : {131 * kMs, 131 * kMs + 3, 140 * kMs, 150 * kMs + 7}) {
        Printout p = print(text, {kPressAt + at, kPressAt + at + 5 * kMs});
        EXPECT_TRUE(same(p.bytes, ref.bytes)) << "offline " << at << " us after P";
    }
}

// Offline at every moment across the handshakes of a few bytes: every 10 us
// across 20 bytes for 1 ms to 1 s, and at every microsecond across three.
TEST(PrinterOffline, AtEveryMomentOfAHandshakeTheByteIsTaken) {
    const std::string text = article(2);
    Printout ref = print(text, {}, true);
    ASSERT_GT(ref.strobes.size(), 300u);
    Sweep coarse = sweep(text, ref, ref.strobes[200], ref.strobes[220], 10, kPeriods);
    Sweep fine = sweep(text, ref, ref.strobes[300], ref.strobes[303], 1, {1 * kMs});
    std::printf("printer sweep: %d offline moments, %d bytes checked\n", coarse.moments + fine.moments,
                coarse.bytes + fine.bytes);
}

// Offline and back again, over and over, while the whole text prints. A
// run whose printer went away before the last byte is held up by it: its
// last byte comes later than without the toggling.
TEST(PrinterOffline, TogglingWhilePrintingKeepsEveryByteInOrder) {
    const std::string text = article(20);
    Printout ref = print(text, {}, true);
    const uint64_t start = ref.strobes.front();
    for (uint64_t period : {1 * kMs, 3 * kMs, 10 * kMs, 100 * kMs, 1000 * kMs})
        for (uint64_t phase : {uint64_t{0}, uint64_t{7}, period / 2 + 13}) {
            SCOPED_TRACE("period " + std::to_string(period) + " us, phase " + std::to_string(phase));
            Printout p = print(text, toggling(start + phase, period, 40), true);
            EXPECT_TRUE(same(p.bytes, ref.bytes));
            ASSERT_FALSE(p.strobes.empty());
            if (start + phase < ref.strobes.back()) {
                EXPECT_GT(p.strobes.back(), ref.strobes.back());
            }
        }
}

// The long sweep: offline at every 10 us across the whole printout of a
// short article, for each period (SOAK_PRINTER_STEP changes the step).
TEST(Soak, PrinterOfflineAtEveryMomentOfAWholePrintout) {
    const std::string text = article(2);
    Printout ref = print(text, {}, true);
    const char* env = std::getenv("SOAK_PRINTER_STEP");
    const uint64_t step = env ? std::max(1, std::atoi(env)) : 10;
    Sweep s = sweep(text, ref, ref.strobes.front() - 50, ref.strobes.back() + 50, step, kPeriods);
    std::printf("printer soak: %d offline moments, %d bytes checked\n", s.moments, s.bytes);
}

}  // namespace
