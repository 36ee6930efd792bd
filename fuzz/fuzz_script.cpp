// Arbitrary text as a session script: parsed or refused with a line number,
// and what is accepted stays within the documented ranges.
#include <string>
#include <vector>

#include "fuzz/common.h"
#include "host/headless/script.h"

// Feeds arbitrary bytes to parse_script as script text. A refusal must give an error starting with
// "line ". An accepted script's commands must each have a line of at least 1 and stay in their
// kind's ranges: waits up to 86400000, keys 1 to 7Fh with a flag of 0 or 1, mouse values in signed
// 16-bit range, buttons 0 to 2, a named shot file and a printer value of 0 or 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<host::Command> cmds;
    std::string err;
    if (!host::parse_script(text, cmds, err)) {
        FZ_CHECK(err.rfind("line ", 0) == 0);
        return 0;
    }
    for (const host::Command& c : cmds) {
        FZ_CHECK(c.line >= 1);
        switch (c.kind) {
            case host::Command::Wait: FZ_CHECK(c.a >= 0 && c.a <= 86400000); break;
            case host::Command::Press:
            case host::Command::Release: FZ_CHECK(c.a >= 1 && c.a <= 0x7F && (c.b == 0 || c.b == 1)); break;
            case host::Command::Mouse:
                FZ_CHECK(c.a >= -32768 && c.a <= 32767 && c.b >= -32768 && c.b <= 32767);
                break;
            case host::Command::Button: FZ_CHECK(c.a >= 0 && c.a <= 2 && (c.b == 0 || c.b == 1)); break;
            case host::Command::Shot: FZ_CHECK(!c.file.empty()); break;
            case host::Command::Printer: FZ_CHECK(c.a == 0 || c.a == 1); break;
        }
    }
    return 0;
}
