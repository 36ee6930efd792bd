// Shared by the fuzz targets: a machine bound to the fuzzing thread, a
// scratch file per process, and a check that aborts so libFuzzer reports it.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/machine.h"

#define FZ_CHECK(cond)                                                                      \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

namespace fz {

struct Bound {
    sim::Machine m;
    explicit Bound(sim::Card card = sim::Card::standard()) : m(std::move(card)) {
        sim::set_current_machine(&m);
    }
    ~Bound() { sim::set_current_machine(nullptr); }
};

// The program opens files by name, so each input goes through a file.
class Scratch {
public:
    Scratch() {
        char tmpl[] = "/tmp/tviewtm-fuzz-XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        path_ = tmpl;
    }
    ~Scratch() { unlink(path_.c_str()); }
    const char* put(const uint8_t* data, size_t size) {
        FILE* f = std::fopen(path_.c_str(), "wb");
        FZ_CHECK(f != nullptr);
        if (size) FZ_CHECK(std::fwrite(data, 1, size, f) == size);
        std::fclose(f);
        return path_.c_str();
    }

private:
    std::string path_;
};

inline Scratch& scratch() {
    static Scratch s;
    return s;
}

}  // namespace fz
