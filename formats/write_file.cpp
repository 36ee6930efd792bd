/*
 * Only a successful rename makes PATH appear.
 */
#include "formats/write_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace host {

bool write_file_whole(const std::string& path, const uint8_t* p, size_t n, std::string& err) {
    std::string part = path + ".part";
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) {
        err = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(p, 1, n, f) == n;
    // errno is saved right after fwrite, because fclose may change it; the fwrite cause wins over
    // fclose's.
    int e = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) e = e ? e : errno;
    std::error_code ec;
    if (ok) std::filesystem::rename(part, path, ec);
    if (!ok || ec) {
        err = ok ? ec.message() : std::strerror(e);
        // remove reuses ec, so a failed removal leaves the message already set in err.
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

}  // namespace host
