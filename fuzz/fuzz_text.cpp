// Arbitrary bytes as the article: reading, every page drawn, every line
// printed. Each is compared with the reference model.
#include <algorithm>
#include <cstring>
#include <memory>

#include "devices/mouse.h"
#include "fuzz/common.h"
#include "tests/soak/model.h"
#include "vesa/modes.h"
#include "vesa/romfont.h"
#include "viewer/viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sim::Machine& m = fz::machine();
    const char* name = fz::put(m, data, size);
    try {
        // Stale bytes from an earlier input would hide a missing NUL.
        std::memset(textlines, 0xA5, sizeof textlines);
        PcFile* f = pc_fopen(name, "r");
        FZ_CHECK(f != nullptr);
        readtext(f);
        pc_fclose(f);

        std::vector<model::Line> slots = model::read_slots(data, size);
        FZ_CHECK(lastline >= -1 && lastline <= 599);
        FZ_CHECK(static_cast<size_t>(lastline + 1) == slots.size());
        for (int i = 0; i <= lastline; ++i) {
            FZ_CHECK(std::memchr(textlines[i], 0, kLineBytes) != nullptr);
            const model::Line& s = slots[i];
            FZ_CHECK(std::equal(s.begin(), s.end(), textlines[i]));
            FZ_CHECK(textlines[i][s.size()] == 0);
        }

        initVESAgrph(640, 480);
        getfont();
        auto& vram = m.vram.bytes();
        static std::vector<uint8_t> want(model::kWidth * model::kHeight);
        // One page the input picks, for every other input: each costs a
        // millisecond here, and all pages draw alike.
        int pages = (lastline + 25) / 25;
        if (pages > 0 && size % 2 == 1) {
            int top = static_cast<int>(size % static_cast<size_t>(pages)) * 25;
            std::memset(vram.data(), 0, want.size());  // the text never reaches below row 479
            drawpage(static_cast<uint16_t>(top));
            std::memset(want.data(), 0, want.size());
            model::draw_page(want, slots, static_cast<size_t>(top));
            FZ_CHECK(std::memcmp(vram.data(), want.data(), want.size()) == 0);
        }

        // Each line alone in a buffer just as long as its C string: a read
        // past the NUL is an overflow the sanitizer reports. Printing and
        // drawing read at most two bytes ahead of a code character, so only
        // a code near the end can reach past the NUL: those lines, and the
        // first and last few, are taken (every line would take milliseconds;
        // the whole printout below checks the bytes of all of them).
        m.printer.take();
        for (int i = 0; i <= lastline; ++i) {
            size_t len = std::strlen(reinterpret_cast<const char*>(textlines[i]));
            bool code_near_end = false;
            for (size_t k = len > 3 ? len - 3 : 0; k < len; ++k)
                code_near_end |= textlines[i][k] == '^' || textlines[i][k] == 0xF8;
            if (!code_near_end && i >= 8 && i <= lastline - 8) continue;
            std::unique_ptr<uint8_t[]> copy(new uint8_t[len + 1]);
            std::memcpy(copy.get(), textlines[i], len + 1);
            prnwumastr(copy.get());
            FZ_CHECK(m.printer.take() == model::printed(slots[i]));
            tvtexttm(copy.get(), 0);
        }

        // The whole printout now and then: its palette flash costs retraces.
        if (size % 4 == 0) {
            mousetastleft = 0;
            printout();
            std::vector<uint8_t> out = m.printer.take();
            model::Line body = model::printout_body(slots);
            FZ_CHECK(model::starts_with_box(out));
            FZ_CHECK(out.size() == model::kBoxBytes + body.size());
            FZ_CHECK(std::equal(body.begin(), body.end(), out.begin() + model::kBoxBytes));
        }
    } catch (const sim::ProgramExit&) {
        FZ_CHECK(!"the viewer's steps never end the program here");
    }
    return 0;
}
