// tvmag text: the article as the printout prints it, as UTF-8 text.
#include <filesystem>

#include "formats/cp437.h"
#include "formats/pcx_write.h"
#include "tvmag/tvmag.h"
#include "tvmag/viewer_run.h"
#include "viewer/limits.h"

namespace tvmag {

namespace {

// Plain pictures: the printout does not depend on them, and the article's
// own may not be at hand.
std::vector<uint8_t> plain_picture(int w, int h) {
    return pcx::encode(pcx::Image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 0), std::vector<uint8_t>(768, 0)});
}

}  // namespace

int text_main(const Args& args, std::ostream& out, std::ostream& err) {
    Parsed p;
    if (!parse_args("text", args, p, err)) return 2;
    if (p.operands.size() != 1)
        return bad_usage("text", err, args.empty() ? "" : p.operands.empty() ? "no ARTICLE given" : "one ARTICLE at a time");
    const bool box = p.has("--box"), force = p.has("--force");
    const std::string article = p.operands[0];
    std::error_code ec;
    std::vector<uint8_t> bytes;
    if (std::filesystem::is_directory(article, ec) || !read_file(article, bytes)) {
        err << "tvmag: cannot read " << article << "\n";
        return 2;
    }
    if (!errors_allow(check_article(article, bytes).findings, article, force, err)) return 1;
    ViewerRun r = print_run(
        [&](sim::Machine& m) {
            m.drive.use_memory();
            m.drive.put("ARTICLE.TXT", std::move(bytes));
            m.drive.put(kPointerPicture, plain_picture(10, 20));
            m.drive.put(kScreenPicture, plain_picture(640, 480));
        },
        "ARTICLE.TXT");
    if (!r.ok) {
        err << "tvmag: " << article << ": " << r.error << "\n";
        return 1;
    }
    // Without the closing form feed; the box and its blank line on request.
    size_t from = box ? 0 : kBoxBytes;
    out << host::printer_to_utf8(r.printer.data() + from, r.printer.size() - 1 - from);
    return out ? 0 : 1;
}

}  // namespace tvmag
