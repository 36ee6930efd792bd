/*
 * Looks up DOS names for a Drive, either in its in-memory map of files or in a host folder. open()
 * checks the map, or calls resolve(), which walks each path part through find_entry to match host
 * entries regardless of case. For a rooted drive, resolve_in_root starts at the canonical root and
 * rejects any step whose real path leaves it. list() keeps the regular files whose names fit 8.3,
 * in capitals, sorted and without duplicates. Ambiguous matches go into the mutable notes_, so
 * const lookups still record their choices.
 */
#include "sim/drive.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace sim {

namespace {

namespace fs = std::filesystem;

// Only ASCII A to Z change; every other byte stays as it is.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool is_dir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// DOS writes either slash.
std::vector<std::string> components(const std::string& name) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last part is pushed even if empty, so "a\\b/" gives "a", "b", "" and "\\x" gives "",
    // "x"; resolve takes an empty first part as an absolute path.
    parts.push_back(cur);
    return parts;
}

// A name DOS can hold: 1 to 8 characters, optionally a dot and 1 to 3 more,
// none of them a blank, a dot or a character DOS forbids; in capitals.
bool dos_name(const std::string& n, std::string& out) {
    // The split is at the first dot, so "A.B.C" gets ext "B.C", which passes the size check; the
    // loop then rejects it at the second dot.
    size_t dot = n.find('.');
    std::string base = n.substr(0, dot), ext = dot == std::string::npos ? "" : n.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || (dot != std::string::npos && ext.empty())) return false;
    out.clear();
    for (size_t i = 0; i < n.size(); ++i) {
        char c = n[i];
        unsigned char u = static_cast<unsigned char>(c);
        // Only the first dot is copied here; any later dot is in the forbidden set.
        if (i == dot) { out += c; continue; }
        if (u <= ' ' || u >= 0x7F || std::string("\"*+,./:;<=>?[]|").find(c) != std::string::npos) return false;
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return true;
}

}  // namespace

std::vector<std::string> Drive::list() const {
    std::vector<std::string> names;
    std::string dos;
    if (in_memory_) {
        for (const auto& [n, bytes] : files_)
            if (dos_name(n, dos)) names.push_back(dos);
    } else {
        std::error_code ec;
        const fs::path dir = rooted_ ? fs::canonical(folder_.empty() ? "." : folder_, ec) : fs::path(folder_.empty() ? "." : folder_);
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            // In a rooted drive a link is not followed: it may lead out.
            std::error_code e2;
            // Outside a rooted drive, is_regular_file follows links, so a link to a file is
            // listed.
            bool file = rooted_ ? it->symlink_status(e2).type() == fs::file_type::regular : it->is_regular_file(e2);
            if (file && dos_name(it->path().filename().string(), dos)) names.push_back(dos);
        }
    }
    std::sort(names.begin(), names.end());
    // Host names that differ only in case become the same capitals, and the name is listed once.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void Drive::put(const std::string& name, std::vector<uint8_t> bytes) {
    // Handles already open share the old bytes, so replacing or clearing the file does not change
    // what they read.
    files_[name] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

std::string Drive::find_entry(const std::string& dir, const std::string& part) const {
    std::error_code ec;
    // An exact match wins without a scan and makes no note.
    if (fs::exists(dir + part, ec)) return part;
    std::vector<std::string> matches;
    std::string want = lower(part);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (lower(n) == want) matches.push_back(n);
    }
    if (matches.empty()) return "";
    std::sort(matches.begin(), matches.end());
    // With "README.TXT" and "ReadMe.txt" on the host, byte order ('E' before 'e') takes
    // "README.TXT" and notes the other.
    if (matches.size() > 1) {
        std::string others;
        for (size_t k = 1; k < matches.size(); ++k) others += (k > 1 ? ", " : "") + matches[k];
        notes_.push_back(part + ": took " + matches[0] + " (also there: " + others + ")");
    }
    return matches[0];
}

// Every name is a path on drive C: from its root, the current directory.
// The walk keeps the names it went through, so ".." goes back by name and
// stops at the root; each step must still lie inside the root once the
// host's links are followed, and the file is opened by that real path.
std::string Drive::resolve_in_root(const std::string& name) const {
    std::string rest = name;
    if (rest.size() >= 2 && rest[1] == ':') {  // a drive letter: only C: is there
        if (rest[0] != 'C' && rest[0] != 'c') return "";
        rest.erase(0, 2);
    }
    std::error_code ec;
    const fs::path root = fs::canonical(folder_.empty() ? "." : folder_, ec);
    if (ec) return "";
    // p lies inside when every component of root is a prefix of p's components.
    auto inside = [&root](const fs::path& p) {
        auto r = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
        return r.first == root.end();
    };
    std::vector<std::string> walked;  // host names from the root down
    fs::path real = root;
    for (const std::string& part : components(rest)) {
        // Empty parts and "." are skipped, so "C:\" or "/" leaves walked empty.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // ".." at the root is dropped, so it stays at the root.
            if (!walked.empty()) walked.pop_back();
        } else {
            std::string dir = root.string() + "/";
            for (const auto& w : walked) dir += w + "/";
            std::string found = find_entry(dir, part);
            if (found.empty()) return "";
            walked.push_back(found);
        }
        fs::path p = root;
        for (const auto& w : walked) p /= w;
        // The path is made canonical after each step, so a link part way down that leads out is
        // refused before the walk goes deeper.
        real = fs::canonical(p, ec);
        if (ec || !inside(real)) return "";
    }
    // An empty walk names the root, which is a directory, so there is nothing to open.
    return walked.empty() ? "" : real.string();
}

std::string Drive::resolve(const std::string& name) const {
    if (name.empty()) return "";
    if (rooted_) return resolve_in_root(name);
    std::vector<std::string> parts = components(name);
    std::string path;
    size_t first = 0;
    if (parts[0].empty()) {  // absolute
        path = "/";
        first = 1;
    } else {
        path = folder_.empty() ? "." : folder_;
        if (path.back() != '/') path += '/';
    }
    for (size_t i = first; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty() || part == ".") continue;
        // Outside a root, ".." is appended unmatched, so names can reach above the folder.
        std::string found = part == ".." ? part : find_entry(path, part);
        if (found.empty()) return "";
        path += found;
        // No slash follows the last part.
        if (i + 1 < parts.size()) path += '/';
    }
    return path;
}

bool Drive::open(const std::string& name, Handle& out) const {
    out = Handle{};
    if (in_memory_) {
        auto it = files_.find(name);
        if (it == files_.end()) {
            std::string want = lower(name);
            std::vector<std::string> matches;
            for (const auto& [n, bytes] : files_)
                if (lower(n) == want) matches.push_back(n);
            // std::map iterates in byte order, so matches[0] is the first name in byte order.
            if (matches.empty()) return false;  // std::map keeps byte order
            if (matches.size() > 1)
                notes_.push_back(name + ": took " + matches[0] + " of " + std::to_string(matches.size()) + " names differing in case");
            it = files_.find(matches[0]);
        }
        out.mem = it->second;
        return true;
    }
    std::string path = resolve(name);
    // A directory is refused, because DOS does not open one.
    if (path.empty() || is_dir(path)) return false;
    out.host = std::fopen(path.c_str(), "rb");
    return out.host != nullptr;
}

}  // namespace sim
