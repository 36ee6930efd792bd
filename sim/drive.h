// The program's current directory: a host folder (the default), the root of
// drive C: (--drive), or files held in memory (the web page, tests,
// fuzzers). Names are found the way DOS finds them: without regard to case.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class Drive {
public:
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    // The host folder the program's relative names start from ("." by
    // default); other names are the host's own.
    void set_folder(std::string dir) { folder_ = std::move(dir); rooted_ = false; }
    // The host folder that is drive C:'s root and the current directory:
    // "C:\", "C:", "\" and "/" lead to it, ".." there stays there, and no
    // name (nor a symbolic link) leads out of it.
    void set_root(std::string dir) { folder_ = std::move(dir); rooted_ = true; }
    const std::string& folder() const { return folder_; }

    // From now on the drive holds only files in memory (none at first).
    void use_memory() { in_memory_ = true; }
    // Puts a file into memory (replacing one of the same name) or removes all.
    void put(const std::string& name, std::vector<uint8_t> bytes);
    void clear() { files_.clear(); }

    // An open file: either a host stream or a view of bytes in memory.
    struct Handle {
        FILE* host = nullptr;
        Bytes mem;
    };
    // Opens `name` for reading; false if there is no such file (or it is a
    // directory, which DOS does not open).
    bool open(const std::string& name, Handle& out) const;

    // The regular files of the current directory as DOS lists them: names
    // that fit 8.3, in capitals, in byte order (others are not listed).
    std::vector<std::string> list() const;

    // Where a name leads on the host: the path to open, or "" if none.
    // Several host names that differ only in case: the exact one first, else
    // the first in byte order; a note says which was taken.
    std::string resolve(const std::string& name) const;

    // The choices the drive made since the last call (an ambiguous name),
    // oldest first; the host prints them.
    std::vector<std::string> take_notes() {
        std::vector<std::string> n;
        n.swap(notes_);
        return n;
    }

private:
    std::string resolve_in_root(const std::string& name) const;
    // The entry of host folder `dir` that is `part` without regard to case, or "".
    std::string find_entry(const std::string& dir, const std::string& part) const;

    std::string folder_ = ".";
    bool rooted_ = false;
    bool in_memory_ = false;
    std::map<std::string, Bytes> files_;  // exact names
    mutable std::vector<std::string> notes_;
};

}  // namespace sim
