#include "sim/program.h"

namespace sim {

Program::Program(Machine& m, Entry entry, std::vector<std::string> args)
    : m_(m), entry_(entry), args_(std::move(args)) {
    m_.on_limit = [this] { to_host(); };
    thread_ = std::thread([this] { body(); });
}

Program::~Program() {
    kill();
    if (thread_.joinable()) thread_.join();
    m_.on_limit = nullptr;
}

void Program::body() {
    {
        std::unique_lock lk(mu_);
        cv_.wait(lk, [this] { return program_turn_; });
    }
    set_current_machine(&m_);
    int status = 0;
    if (!killed_) {
        std::vector<char*> argv;
        for (auto& a : args_) argv.push_back(a.data());
        argv.push_back(nullptr);
        try {
            status = entry_(static_cast<int>(args_.size()), argv.data());
        } catch (const ProgramExit& e) {
            status = e.status;
        }
    }
    close_files(m_);
    std::lock_guard lk(mu_);
    status_ = status;
    finished_ = true;
    program_turn_ = false;
    cv_.notify_all();
}

void Program::to_host() {
    std::unique_lock lk(mu_);
    program_turn_ = false;
    cv_.notify_all();
    cv_.wait(lk, [this] { return program_turn_; });
    if (killed_) throw ProgramExit{-1};
}

bool Program::run_until(uint64_t t) {
    std::unique_lock lk(mu_);
    if (finished_) return false;
    m_.limit = t;
    if (m_.now() >= t) return true;
    program_turn_ = true;
    cv_.notify_all();
    cv_.wait(lk, [this] { return !program_turn_; });
    return !finished_;
}

void Program::kill() {
    std::unique_lock lk(mu_);
    if (finished_) return;
    killed_ = true;
    program_turn_ = true;
    cv_.notify_all();
    cv_.wait(lk, [this] { return finished_; });
}

}  // namespace sim
