#include "sim/drive.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace sim {

namespace {

namespace fs = std::filesystem;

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
    parts.push_back(cur);
    return parts;
}

}  // namespace

void Drive::put(const std::string& name, std::vector<uint8_t> bytes) {
    files_[name] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

std::string Drive::resolve(const std::string& name) const {
    if (name.empty()) return "";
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
        std::string exact = path + part;
        std::error_code ec;
        if (part == ".." || fs::exists(exact, ec)) {
            path = exact;
        } else {
            std::vector<std::string> matches;
            std::string want = lower(part);
            for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
                std::string n = it->path().filename().string();
                if (lower(n) == want) matches.push_back(n);
            }
            if (matches.empty()) return "";
            std::sort(matches.begin(), matches.end());
            if (matches.size() > 1) {
                std::string others;
                for (size_t k = 1; k < matches.size(); ++k) others += (k > 1 ? ", " : "") + matches[k];
                notes_.push_back(part + ": took " + matches[0] + " (also there: " + others + ")");
            }
            path += matches[0];
        }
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
            if (matches.empty()) return false;  // std::map keeps byte order
            if (matches.size() > 1)
                notes_.push_back(name + ": took " + matches[0] + " of " + std::to_string(matches.size()) + " names differing in case");
            it = files_.find(matches[0]);
        }
        out.mem = it->second;
        return true;
    }
    std::string path = resolve(name);
    if (path.empty() || is_dir(path)) return false;
    out.host = std::fopen(path.c_str(), "rb");
    return out.host != nullptr;
}

}  // namespace sim
