// Runs a program on the machine, on a thread of its own that takes turns
// with the host: the host lets it run up to a virtual time, then the
// program stops inside its next port access or interrupt until the host
// lets it go on. Only one of the two runs at any moment.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/machine.h"

namespace sim {

class Program {
public:
    using Entry = int (*)(int, char**);
    Program(Machine& m, Entry entry, std::vector<std::string> args);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Lets the program run until virtual time `t`; false once it has ended.
    bool run_until(uint64_t t);
    bool finished() const { return finished_; }
    int status() const { return status_; }
    // Switches the machine off under the program.
    void kill();

private:
    void body();
    void to_host();  // on the program's thread

    Machine& m_;
    Entry entry_;
    std::vector<std::string> args_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool program_turn_ = false;
    bool killed_ = false;
    bool finished_ = false;
    int status_ = 0;
    std::thread thread_;
};

}  // namespace sim
