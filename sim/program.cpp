// The hand-over as a thread: the program's thread and the host's take turns
// under one mutex. pc_exit, and a kill, unwind the program's stack with
// ProgramExit.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sim/program.h"

namespace sim {

// Shared under mu by both threads: program_turn says whose turn it is, and each side waits on cv
// for it to change.
struct Program::State {
    State(Machine& mach, Entry e, std::vector<std::string> a) : m(mach), entry(e), args(std::move(a)) {}
    void body();
    void to_host();  // on the program's thread

    Machine& m;
    Entry entry;
    std::vector<std::string> args;
    std::mutex mu;
    std::condition_variable cv;
    bool program_turn = false;
    bool killed = false;
    bool finished = false;
    int status = 0;
    std::thread thread;
};

Program::Program(Machine& m, Entry entry, std::vector<std::string> args)
    : s_(std::make_unique<State>(m, entry, std::move(args))) {
    State* s = s_.get();
    m.on_limit = [s] { s->to_host(); };
    // The thread starts at once but waits in body for the first run_until, so the program does not
    // run during construction.
    s->thread = std::thread([s] { s->body(); });
}

// kill returns at once if the program has ended; on_limit is cleared last so the machine no longer
// calls into this state.
Program::~Program() {
    kill();
    if (s_->thread.joinable()) s_->thread.join();
    s_->m.on_limit = nullptr;
}

void Program::State::body() {
    {
        std::unique_lock lk(mu);
        cv.wait(lk, [this] { return program_turn; });
    }
    set_current_machine(&m);
    int st = 0;
    // Killed before its first turn, the entry never runs and the status stays 0; a kill while it
    // waits in to_host unwinds here with ProgramKilled, status -1.
    if (!killed) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        try {
            st = entry(static_cast<int>(args.size()), argv.data());
        } catch (const ProgramExit& e) {
            st = e.status;
        }
    }
    // Files are closed however the program ended, before the host sees it finished.
    close_files(m);
    std::lock_guard lk(mu);
    status = st;
    finished = true;
    program_turn = false;
    cv.notify_all();
}

void Program::State::to_host() {
    std::unique_lock lk(mu);
    program_turn = false;
    cv.notify_all();
    cv.wait(lk, [this] { return program_turn; });
    if (killed) throw ProgramKilled{{-1}};
}

bool Program::run_until(uint64_t t) {
    State& s = *s_;
    std::unique_lock lk(s.mu);
    if (s.finished) return false;
    s.m.limit = t;
    // The limit is set even when time has already reached it; then the program is not woken and
    // true is returned.
    if (s.m.now() >= t) return true;
    s.program_turn = true;
    s.cv.notify_all();
    s.cv.wait(lk, [&s] { return !s.program_turn; });
    return !s.finished;
}

bool Program::finished() const {
    std::lock_guard lk(s_->mu);
    return s_->finished;
}

int Program::status() const {
    std::lock_guard lk(s_->mu);
    return s_->status;
}

void Program::kill() {
    State& s = *s_;
    std::unique_lock lk(s.mu);
    if (s.finished) return;
    s.killed = true;
    s.program_turn = true;
    s.cv.notify_all();
    // Waits until body has finished, whether the program was between turns or not yet started.
    s.cv.wait(lk, [&s] { return s.finished; });
}

int run_nested(Machine& m, Program::Entry entry, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Counts the files open now, so only those the nested program opens are closed; ProgramKilled
    // passes through so a kill ends the parent too.
    size_t files = m.open_files.size();
    int st = 0;
    try {
        st = entry(static_cast<int>(args.size()), argv.data());
    } catch (const ProgramKilled&) {
        throw;
    } catch (const ProgramExit& e) {
        st = e.status;
    }
    close_files(m, files);
    return st;
}

void end_program(int status) { throw ProgramExit{status}; }

}  // namespace sim
