// The hand-over as an emscripten fiber (-sASYNCIFY), for hosts that may
// never block: the browser's main thread. The host's run_until swaps into
// the program's fiber; the machine's limit swaps back. Nothing waits.
//
// Without exceptions in the page, the program does not unwind when it ends:
// pc_exit, a return from main and a kill all leave the fiber where it stands
// and never resume it. That is safe because the program holds nothing but
// its stack (no heap, no open state beyond the files, which are closed here
// for it, as DOS closes them).
//
// A program that another starts (pc_exec) gets a fiber of its own; while
// it runs, the host resumes that one. When it ends, its fiber is left for
// the parent's, which goes on where it started it.
#include <emscripten/fiber.h>

#include <cstdlib>

#include "sim/program.h"

namespace sim {

namespace {
constexpr size_t kStack = 256 * 1024;       // the program's C stack
constexpr size_t kUnwound = 64 * 1024;      // its frames while the host runs
constexpr size_t kHostUnwound = 16 * 1024;  // the host's frames while the program runs
}  // namespace

// A program started by the running one, until it ends.
struct Nested {
    static void start(void* self) {
        Nested& n = *static_cast<Nested*>(self);
        end_program(n.entry(static_cast<int>(n.argv.size() - 1), n.argv.data()));
    }
    Program::Entry entry;
    std::vector<std::string> args;
    std::vector<char*> argv;
    size_t files = 0;         // the parent's open files: the child closes none of them
    int status = 0;
    void* stack = nullptr;
    void* unwound = nullptr;
    void* parent_unwound = nullptr;
    emscripten_fiber_t parent{}, child{};
    Nested* outer = nullptr;  // the program that started the parent, if any
};

struct Program::State {
    State(Machine& mach, Entry e, std::vector<std::string> a) : m(mach), entry(e), args(std::move(a)) {
        for (auto& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
    }
    ~State() {
        // A program switched off while one it started ran: the fibers'
        // frames are never resumed, their memory goes here.
        for (Nested* n = nested; n; n = n->outer) {
            std::free(n->stack);
            std::free(n->unwound);
            std::free(n->parent_unwound);
        }
        std::free(stack);
        std::free(unwound);
        std::free(host_unwound);
    }
    static void start(void* self) { static_cast<State*>(self)->body(); }
    [[noreturn]] void body();
    [[noreturn]] void end(int st);
    void to_host() { emscripten_fiber_swap(current, &host); }

    Machine& m;
    Entry entry;
    std::vector<std::string> args;
    std::vector<char*> argv;  // kept here: the fiber's own frames are never unwound
    void* stack = std::aligned_alloc(16, kStack);
    void* unwound = std::aligned_alloc(16, kUnwound);
    void* host_unwound = std::aligned_alloc(16, kHostUnwound);
    emscripten_fiber_t host{}, program{};
    emscripten_fiber_t* current = &program;  // the fiber the host resumes
    Nested* nested = nullptr;                // the innermost started program
    bool finished = false;
    int status = 0;
};

namespace {
Program::State* g_running = nullptr;  // whose fiber runs now
}

Program::Program(Machine& m, Entry entry, std::vector<std::string> args)
    : s_(std::make_unique<State>(m, entry, std::move(args))) {
    State* s = s_.get();
    if (!s->stack || !s->unwound || !s->host_unwound) std::abort();
    emscripten_fiber_init(&s->program, &State::start, s, s->stack, kStack, s->unwound, kUnwound);
    m.on_limit = [s] { s->to_host(); };
}

Program::~Program() {
    kill();
    s_->m.on_limit = nullptr;
}

void Program::State::body() {
    set_current_machine(&m);
    end(entry(static_cast<int>(args.size()), argv.data()));
}

void Program::State::end(int st) {
    close_files(m);
    status = st;
    finished = true;
    emscripten_fiber_swap(&program, &host);
    std::abort();  // an ended fiber is never resumed
}

bool Program::run_until(uint64_t t) {
    State& s = *s_;
    if (s.finished) return false;
    s.m.limit = t;
    if (s.m.now() >= t) return true;
    // The host's context is wherever run_until is called from: take it anew.
    emscripten_fiber_init_from_current_context(&s.host, s.host_unwound, kHostUnwound);
    State* outer = g_running;
    g_running = &s;
    emscripten_fiber_swap(&s.host, s.current);
    g_running = outer;
    return !s.finished;
}

bool Program::finished() const { return s_->finished; }
int Program::status() const { return s_->status; }

void Program::kill() {
    State& s = *s_;
    if (s.finished) return;
    close_files(s.m);
    s.status = -1;
    s.finished = true;
}

int run_nested(Machine& m, Program::Entry entry, std::vector<std::string> args) {
    Program::State* s = g_running;
    if (!s) std::abort();
    Nested n;
    n.entry = entry;
    n.args = std::move(args);
    for (auto& a : n.args) n.argv.push_back(a.data());
    n.argv.push_back(nullptr);
    n.files = m.open_files.size();
    n.stack = std::aligned_alloc(16, kStack);
    n.unwound = std::aligned_alloc(16, kUnwound);
    n.parent_unwound = std::aligned_alloc(16, kUnwound);
    if (!n.stack || !n.unwound || !n.parent_unwound) std::abort();
    emscripten_fiber_init(&n.child, &Nested::start, &n, n.stack, kStack, n.unwound, kUnwound);
    emscripten_fiber_init_from_current_context(&n.parent, n.parent_unwound, kUnwound);
    n.outer = s->nested;
    s->nested = &n;
    emscripten_fiber_t* was = s->current;
    s->current = &n.child;
    emscripten_fiber_swap(&n.parent, &n.child);
    // The child has ended (end_program below).
    s->current = was;
    s->nested = n.outer;
    std::free(n.stack);
    std::free(n.unwound);
    std::free(n.parent_unwound);
    return n.status;
}

void end_program(int status) {
    Program::State* s = g_running;
    if (!s) std::abort();  // pc_exit outside any program
    Nested* n = s->nested;
    if (!n) s->end(status);
    close_files(s->m, n->files);
    n->status = status;
    emscripten_fiber_swap(&n->child, &n->parent);
    std::abort();  // an ended fiber is never resumed
}

}  // namespace sim
