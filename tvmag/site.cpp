// tvmag site: a whole issue as a static web site. The articles are checked
// first, then each is shown and printed by the viewer on its own emulated PC
// in a child process (the program keeps its state in globals, one PC per
// process), all into a folder beside SITE_DIR that is renamed into place
// when every file is written.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "formats/contents.h"
#include "formats/cp437.h"
#include "formats/printout.h"
#include "formats/read_file.h"
#include "formats/write_file.h"
#include "sim/drive.h"
#include "tvmag/article_pages.h"
#include "tvmag/tvmag.h"
#include "viewer/issuebox.h"
#include "viewer/limits.h"

namespace tvmag {

namespace {

namespace fs = std::filesystem;

const char* const kWebFiles[] = {"index.html", "front.js", "tviewtm.js", "tviewtm.wasm"};

struct Article {
    std::string file;   // its name in the issue folder
    std::string title;  // from contents.txt, else from its printout
    std::string slug;   // its pages' folder and its printouts' names
    std::string lang;   // its own language, when the contents file gives one
    int lines = 0, slots = 0, pages = 0;  // lines as the editor counts them
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
}

bool read_text(const fs::path& p, std::string& out) {
    std::vector<uint8_t> bytes;
    if (!read_file(p.string(), bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// The issue's articles in their order (its contents file's, else every
// *.txt) with the issue's name and language; every error of the list told.
bool list_articles(const fs::path& issue, std::vector<Article>& out, host::Contents& contents, std::string& error) {
    contents = host::read_contents(issue.string());
    for (const auto& e : contents.errors) error += (error.empty() ? "" : "\ntvmag: ") + e;
    for (const auto& a : contents.articles)
        out.push_back({a.file, host::cp437_to_utf8(a.title), "", a.lang});
    return contents.errors.empty();
}

// Names of the article's files on the site: lower case letters, digits,
// underscores and single dashes, never the site's own folders, never twice.
void give_slugs(std::vector<Article>& articles) {
    std::vector<std::string> taken = {"index", "issue", "viewer"};
    for (auto& a : articles) {
        std::string stem = lower(fs::path(a.file).stem().string()), s;
        for (char c : stem) {
            bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            if (keep) s += c;
            else if (!s.empty() && s.back() != '-') s += '-';
        }
        while (!s.empty() && s.back() == '-') s.pop_back();
        if (s.empty()) s = "article";
        std::string slug = s;
        for (int n = 2; std::find(taken.begin(), taken.end(), slug) != taken.end(); ++n) slug = s + "-" + std::to_string(n);
        taken.push_back(slug);
        a.slug = slug;
    }
}

// A query value, percent-encoded where a URL needs it.
std::string query_value(const std::string& s) {
    std::string o;
    for (unsigned char c : s) {
        if (std::isalnum(c) || std::strchr("-._~/", c)) {
            o += static_cast<char>(c);
        } else {
            char h[4];
            std::snprintf(h, sizeof h, "%%%02X", c);
            o += h;
        }
    }
    return o;
}

// The web page: --web, else the installed copy, else the build tree's.
fs::path find_web(const std::string& given, std::vector<std::string>& tried) {
    std::vector<fs::path> places;
    if (!given.empty()) {
        places.push_back(given);
    } else {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec).parent_path();
        if (!ec) {
            places.push_back(exe / ".." / "share" / "tviewtm" / "web");  // installed
            places.push_back(exe / "web");                              // the build folder
            places.push_back(exe / ".." / "build-web" / "site");        // tools/build-web.sh
        }
    }
    for (const auto& p : places) {
        std::error_code ec;
        bool all = true;
        for (const char* f : kWebFiles) all = all && fs::is_regular_file(p / f, ec);
        if (all) return p;
        tried.push_back(p.lexically_normal().string());
    }
    return {};
}

// The list of the files a site is made of, in the site itself.
const char* const kManifest = ".tvmag-files";

// The files under `dir`, by their names relative to it, in byte order.
std::vector<std::string> files_under(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) || it->is_symlink(ec)) names.push_back(fs::relative(it->path(), dir, ec).string());
    std::sort(names.begin(), names.end());
    return names;
}

// The files of an earlier site that tvmag did not write: the publisher's.
// Its manifest names what it wrote; a site from before manifests is known
// by the shape tvmag gives it.
std::vector<std::string> publishers_files(const fs::path& site) {
    std::string manifest;
    std::vector<std::string> made, theirs;
    const bool listed = read_text(site / kManifest, manifest);
    std::istringstream in(manifest);
    for (std::string line; std::getline(in, line);) made.push_back(line);
    for (const std::string& f : files_under(site)) {
        if (f == kManifest) continue;
        const fs::path p(f);
        const std::string top = p.begin()->string(), ext = p.extension().string();
        const bool ours = listed ? std::find(made.begin(), made.end(), f) != made.end()
                                 : f == "index.html" || top == "viewer" || top == "issue" ||
                                       (std::distance(p.begin(), p.end()) == 1 && (ext == ".pdf" || ext == ".txt")) ||
                                       (std::distance(p.begin(), p.end()) == 2 &&
                                        (p.filename() == "index.html" || p.filename().string().rfind("page-", 0) == 0));
        if (!ours) theirs.push_back(f);
    }
    return theirs;
}

// A name DOS can hold: up to 8 characters, a dot and up to 3, of the
// characters a DOS file name may have.
bool dos_name(const std::string& name) {
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    auto ok = [](const std::string& s) {
        for (unsigned char c : s)
            if (!std::isalnum(c) && std::strchr("!#$%&'()-@^_`{}~", c) == nullptr) return false;
        return true;
    };
    return !base.empty() && base.size() <= 8 && ext.size() <= 3 && ok(base) && ok(ext);
}

// A DOS name for `name`: capitals, umlauts spelt out, the rest of the
// characters left out, cut to 8 and 3; one not `taken`.
std::string dos_name_for(const std::string& name, const std::vector<std::string>& taken) {
    const size_t dot = name.rfind('.');
    auto part = [](const std::string& s, size_t most) {
        std::string o;
        for (size_t i = 0; i < s.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            static const struct { const char* utf8; const char* as; } spelt[] = {
                {"\xC3\xA4", "AE"}, {"\xC3\xB6", "OE"}, {"\xC3\xBC", "UE"}, {"\xC3\x84", "AE"},
                {"\xC3\x96", "OE"}, {"\xC3\x9C", "UE"}, {"\xC3\x9F", "SS"}};
            bool done = false;
            for (const auto& sp : spelt)
                if (s.compare(i, 2, sp.utf8) == 0) {
                    o += sp.as;
                    ++i;
                    done = true;
                    break;
                }
            if (!done && std::isalnum(c)) o += static_cast<char>(std::toupper(c));
        }
        return o.substr(0, most);
    };
    std::string base = part(name.substr(0, dot), 8), ext = dot == std::string::npos ? "" : part(name.substr(dot + 1), 3);
    if (base.empty()) base = "ARTICLE";
    auto full = [&](const std::string& b) { return ext.empty() ? b : b + "." + ext; };
    std::string candidate = full(base);
    for (int n = 2; std::find(taken.begin(), taken.end(), candidate) != taken.end(); ++n) {
        const std::string tail = "~" + std::to_string(n);
        candidate = full(base.substr(0, 8 - tail.size()) + tail);
    }
    return candidate;
}

// A folder tvmag site may replace: missing, empty, or an earlier site.
bool replaceable(const fs::path& site) {
    std::error_code ec;
    if (!fs::exists(site, ec)) return true;
    if (!fs::is_directory(site, ec)) return false;
    if (fs::is_empty(site, ec)) return true;
    std::string index;
    return read_text(site / "index.html", index) && index.find("<meta name=\"generator\" content=\"tvmag\">") != std::string::npos;
}

bool write_whole(const fs::path& to, const std::vector<uint8_t>& bytes, std::string& error) {
    if (!host::write_file_whole(to.string(), bytes.data(), bytes.size(), error)) {
        error = "cannot write " + to.string() + " (" + error + ")";
        return false;
    }
    return true;
}

bool copy_whole(const fs::path& from, const fs::path& to, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!read_file(from.string(), bytes)) {
        error = "cannot read " + from.string();
        return false;
    }
    return write_whole(to, bytes, error);
}

// The printouts' date: SOURCE_DATE_EPOCH when set, else the issue's newest
// file, so that the same issue always gives the same PDF.
std::string issue_date(const fs::path& issue, const std::vector<fs::path>& pictures, const std::vector<Article>& articles) {
    long long t = 0;
    if (const char* e = std::getenv("SOURCE_DATE_EPOCH")) {
        t = std::atoll(e);
    } else {
        std::vector<fs::path> files = pictures;
        for (const auto& a : articles) files.push_back(issue / a.file);
        struct stat st;
        for (const auto& f : files)
            if (stat(f.c_str(), &st) == 0) t = std::max<long long>(t, st.st_mtime);
    }
    time_t tt = static_cast<time_t>(t);
    struct tm tm;
    char s[32] = "";
    if (gmtime_r(&tt, &tm)) std::strftime(s, sizeof s, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return s;
}

// UTF-8 text in code page 437; false when a character has no form there
// or is a control byte (a line of its own in a contents file).
bool to_cp437(const std::string& utf8, std::string& out) {
    if (!host::utf8_to_cp437(utf8, out)) return false;
    return std::none_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

struct SiteJob {
    fs::path issue, out;
    std::string lang, date;
    std::string issue_name;  // code page 437, for the printout box; empty: none
    std::vector<Article>* articles;
    const IssueCheck* checked;  // the files as read, in the articles' order
};

std::string read_link(const SiteJob& job, size_t k, const std::string& title) {
    const auto& all = *job.articles;
    std::string back = "../index.html";
    if (k + 1 < all.size()) back += "#a-" + std::to_string(k + 2);  // the next article, offered
    std::string q = "viewer/index.html?article=" + query_value("../issue/" + all[k].file) + "&back=" + query_value(back);
    const std::string& lang = all[k].lang.empty() ? job.lang : all[k].lang;
    if (!lang.empty()) q += "&lang=" + query_value(lang);
    q += "&printout=" + query_value("../" + all[k].slug);  // the ready-made PDF, offered with each printout
    // The page names the article by its title, the printout box the issue.
    if (!title.empty()) q += "&title=" + query_value(title);
    if (!job.issue_name.empty()) q += "&name=" + query_value(host::cp437_to_utf8(job.issue_name));
    return q;
}

// In the child: one article's pages and printouts. The answer for the
// parent is "LINES PAGES\tTITLE" (the title when it came from the
// printout) or "!WHY".
std::string publish_article(const SiteJob& job, size_t k) {
    const auto& all = *job.articles;
    const Article& a = all[k];
    const ArticleCheck& read = job.checked->articles[k];
    const Pictures& pics = job.checked->pictures;
    // The viewer as the issue's disk has it: its name in the printout box.
    // This process ends after the article, so the name goes with it.
    setissuename(reinterpret_cast<const uint8_t*>(job.issue_name.c_str()));
    // The issue's files as they were read and checked, in memory.
    ArticleRuns runs = run_article(
        [&](sim::Machine& m) {
            m.drive.use_memory();
            m.drive.put(pics.pointer.name, pics.pointer.bytes);
            m.drive.put(pics.background.name, pics.background.bytes);
            m.drive.put(a.file, read.bytes);
        },
        a.file, read.report);
    if (!runs.error.empty()) return "!" + a.file + ": " + runs.error;
    const std::string title = a.title.empty() ? article_title(runs, a.file) : a.title;
    PageLinks links;
    links.contents = "../index.html#a-" + std::to_string(k + 1);
    if (k > 0) links.prev = "../" + all[k - 1].slug + "/index.html";
    if (k + 1 < all.size()) links.next = "../" + all[k + 1].slug + "/index.html";
    links.read = "../" + read_link(job, k, title);
    links.pdf = "../" + a.slug + ".pdf";
    links.text = "../" + a.slug + ".txt";
    std::error_code ec;
    const fs::path dir = job.out / a.slug;
    fs::create_directory(dir, ec);
    std::string why;
    const auto& prn = runs.viewer.printer;
    if (ec) return "!cannot make " + dir.string() + " (" + ec.message() + ")";
    if (!write_article_pages(dir.string(), runs, title, a.lang.empty() ? job.lang : a.lang, links, why) ||
        !host::write_printout_pdf((job.out / (a.slug + ".pdf")).string(), prn.data(), prn.size(), why, job.date, title,
                                  host::cp437_to_utf8(job.issue_name)) ||
        !host::write_printout_text((job.out / (a.slug + ".txt")).string(), prn.data(), prn.size(), why))
        return "!" + a.file + ": " + why;
    // Only a title of the printout's own (one short line) goes back: the
    // answer stays far below what a pipe holds while the parent waits.
    return std::to_string(runs.pages) + "\t" + (a.title.empty() ? title : "");
}

// Every article, up to `jobs` at a time, each in a child process.
bool publish_all(const SiteJob& job, int jobs, std::ostream& err) {
    auto& all = *job.articles;
    struct Child {
        size_t k;
        int fd;
    };
    std::map<pid_t, Child> running;
    size_t next = 0;
    bool ok = true;
    std::fflush(nullptr);
    while (next < all.size() || !running.empty()) {
        while (ok && next < all.size() && static_cast<int>(running.size()) < jobs) {
            int fds[2];
            if (pipe(fds) != 0) {
                err << "tvmag: cannot make a pipe: " << std::strerror(errno) << "\n";
                ok = false;
                break;
            }
            pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                std::string answer = publish_article(job, next);
                ssize_t w = write(fds[1], answer.data(), answer.size());
                _exit(w == static_cast<ssize_t>(answer.size()) ? 0 : 1);
            }
            close(fds[1]);
            if (pid < 0) {
                close(fds[0]);
                err << "tvmag: cannot start a process: " << std::strerror(errno) << "\n";
                ok = false;
                break;
            }
            running[pid] = {next++, fds[0]};
        }
        if (running.empty()) break;
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        auto it = running.find(pid);
        if (it == running.end()) {
            if (pid < 0 && errno != EINTR) break;
            continue;
        }
        std::string answer;
        char buf[4096];
        for (ssize_t n; (n = read(it->second.fd, buf, sizeof buf)) > 0;) answer.append(buf, static_cast<size_t>(n));
        close(it->second.fd);
        const size_t it_k = it->second.k;
        Article& a = all[it_k];
        running.erase(it);
        int pages = 0;
        size_t tab = answer.find('\t');
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty() || answer[0] == '!' ||
            tab == std::string::npos || std::sscanf(answer.c_str(), "%d", &pages) != 1) {
            err << "tvmag: " << (answer.size() > 1 && answer[0] == '!' ? answer.substr(1) : a.file + ": the viewer's run failed")
                << "\n";
            ok = false;
            continue;
        }
        a.lines = job.checked->articles[it_k].report.lines;
        a.slots = job.checked->articles[it_k].report.slots;
        a.pages = pages;
        if (a.title.empty()) a.title = answer.substr(tab + 1);
    }
    return ok;
}

std::string contents_html(const std::string& title, const std::string& description, const std::string& lang,
                          const SiteJob& job) {
    const auto& all = *job.articles;
    // The whole issue live, as on its disk: the main program, then back here.
    std::string disk = "viewer/index.html?issue=../issue/&back=../index.html";
    if (!lang.empty()) disk += "&lang=" + query_value(lang);
    std::string h = html_head(title, lang) + "<header>\n<h1>" + html_escape(title) + "</h1>\n<p>" +
                    (description.empty() ? "" : html_escape(description) + "</p>\n<p>") +
                    plural(static_cast<int>(all.size()), "article", "articles") + "</p>\n<p><a href=\"" +
                    html_escape(disk) + "\">Read the issue as on the disk</a></p>\n</header>\n<main>\n<ol class=\"toc\">\n";
    for (size_t k = 0; k < all.size(); ++k) {
        const Article& a = all[k];
        const std::string t = html_escape(a.title);
        h += "<li id=\"a-" + std::to_string(k + 1) + "\">\n<h2>" + t + "</h2>\n<p>" + lines_and_slots(a.lines, a.slots) +
             ", " + plural(a.pages, "page", "pages") + "</p>\n<ul class=\"links\">" +
             "<li><a href=\"" + html_escape(read_link(job, k, a.title)) + "\">Read<span class=\"vh\"> " + t + "</span></a></li>" +
             "<li><a href=\"" + a.slug + "/index.html\">Text<span class=\"vh\"> of " + t + "</span></a></li>" +
             "<li><a href=\"" + a.slug + ".pdf\">Printout<span class=\"vh\"> of " + t + "</span> (PDF)</a></li>" +
             "<li><a href=\"" + a.slug + ".txt\">Printout<span class=\"vh\"> of " + t + "</span> (text)</a></li>" +
             "</ul>\n</li>\n";
    }
    return h + "</ol>\n</main>\n</body>\n</html>\n";
}

}  // namespace

int site_main(const Args& args, std::ostream& out, std::ostream& err) {
    Parsed p;
    if (!parse_args("site", args, p, err)) return 2;
    if (args.empty()) return bad_usage("site", err);
    if (p.operands.size() != 1)
        return bad_usage("site", err, p.operands.empty() ? "ISSUE_DIR is missing: the issue's folder"
                                                         : "one ISSUE_DIR at a time");
    const std::string issue_arg = p.operands[0], site_arg = p.get("-o"), web = p.get("--web");
    std::string title = p.get("--title"), lang = p.get("--lang");
    if (site_arg.empty()) return bad_usage("site", err, "-o SITE_DIR is missing: the folder to write the site into");
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (p.has("-j")) {
        const std::string j = p.get("-j");
        char* end = nullptr;
        long n = std::strtol(j.c_str(), &end, 10);
        if (j.empty() || *end || n < 1 || n > 256)
            return bad_usage("site", err, "-j " + j + ": N is a number of articles at a time from 1 to 256");
        jobs = static_cast<int>(n);
    }
    if (!lang.empty() && !valid_lang(lang)) {
        err << "tvmag: --lang " << lang << " is not a language tag (like de or de-AT)\n";
        return 2;
    }
    std::error_code ec;
    const fs::path issue = fs::absolute(issue_arg, ec).lexically_normal();
    if (!fs::is_directory(issue, ec)) {
        err << "tvmag: " << issue_arg << " is not a folder\n";
        return 2;
    }
    fs::path site = fs::absolute(site_arg, ec).lexically_normal();
    if (site.filename().empty()) site = site.parent_path();
    std::vector<Article> articles;
    host::Contents contents;
    std::string why;
    if (!list_articles(issue, articles, contents, why)) {
        err << "tvmag: " << why << "\n";
        return 2;
    }
    // The issue's name in the viewer's printout box: --title, else name=.
    std::string issue_name = contents.name;
    uint8_t box[4][kBoxTextBytes];
    if (!(title.empty() || host::utf8_to_cp437(title, issue_name)) ||
        !(issue_name.empty() || issueboxlines(reinterpret_cast<const uint8_t*>(issue_name.c_str()), box))) {
        err << "tvmag: the issue's name \"" << (title.empty() ? host::cp437_to_utf8(contents.name) : title)
            << "\" does not fit the printout's box: at most " << kIssueNameFits << " characters of code page 437 (shorten "
            << (title.empty() ? "name= in " + contents.path : std::string("--title")) << ")\n";
        return 2;
    }
    if (title.empty()) title = host::cp437_to_utf8(contents.name);
    if (title.empty()) title = (issue.filename().empty() ? issue.parent_path() : issue).filename().string();
    if (lang.empty()) lang = contents.lang;
    std::vector<std::string> tried;
    const fs::path web_dir = find_web(web, tried);
    if (web_dir.empty()) {
        err << "tvmag: no web page of the viewer (" << kWebFiles[0] << ", " << kWebFiles[1] << ", " << kWebFiles[2]
            << ", " << kWebFiles[3] << ") in:\n";
        for (const auto& t : tried) err << "  " << t << "\n";
        err << "build it (a build with Debian's emscripten, or tools/build-web.sh) or name it with --web DIR\n";
        return 2;
    }
    if (!replaceable(site)) {
        err << "tvmag: " << site_arg << " is neither empty nor a site made by tvmag site: not replaced\n";
        return 2;
    }

    // Checked first: an error stops the publication before anything is written.
    std::vector<std::string> paths;
    for (const auto& a : articles) paths.push_back((issue / a.file).string());
    const IssueCheck checked = check_issue(issue.string(), paths);
    if (!checked.unreadable.empty()) {
        err << "tvmag: cannot read " << checked.unreadable << "\n"
            << "tvmag: " << issue_arg << " not published: " << site_arg << " is unchanged\n";
        return 2;
    }
    std::ostringstream found;
    print_check(checked, found, err);
    if (checked.errors > 0) {
        std::string which;
        for (const auto& a : checked.articles)
            if (std::any_of(a.report.findings.begin(), a.report.findings.end(),
                            [](const Finding& f) { return f.kind == Finding::Error; }))
                which += (which.empty() ? "" : ", ") + fs::path(a.file).filename().string();
        if (checked.pictures.errors > 0) which += (which.empty() ? "" : ", ") + std::string("the pictures");
        err << found.str() << "tvmag: " << issue_arg << " not published (errors in " << which << "): " << site_arg
            << " is unchanged\n";
        return 1;
    }
    for (const auto& f : checked.pictures.findings)
        if (f.kind == Finding::Warning) err << format(f) << "\n";
    for (const auto& a : checked.articles)
        for (const auto& f : a.report.findings)
            if (f.kind == Finding::Warning) err << format(f) << "\n";
    // `tvmag dos` writes the issue on a DOS disk: every name must be one.
    std::vector<std::string> dos_names;
    for (const auto& a : articles)
        if (dos_name(a.file)) dos_names.push_back(lower(a.file));
    for (const auto& a : articles)
        if (!dos_name(a.file)) {
            const std::string better = dos_name_for(a.file, dos_names);
            dos_names.push_back(lower(better));
            err << (issue / a.file).string() << ": warning: \"" << a.file
                << "\" cannot be a DOS file name (tvmag dos needs 8.3 names: up to 8 letters or digits, a dot, up "
                   "to 3 more): call it " << better << "\n";
        }

    give_slugs(articles);
    const fs::path parent = site.parent_path();
    const fs::path fresh = parent / ("." + site.filename().string() + ".tvmag-new");
    const fs::path old = parent / ("." + site.filename().string() + ".tvmag-old");
    // Each call's own failure, the first one told (a later call's would
    // only say that the folder is not there).
    fs::remove_all(fresh, ec);
    if (!ec) fs::create_directories(fresh / "issue", ec);
    if (!ec) fs::create_directory(fresh / "viewer", ec);
    if (ec) {
        err << "tvmag: cannot make " << fresh.string() << " (" << ec.message() << ")\n"
            << "tvmag: " << issue_arg << " not published: " << site_arg << " is unchanged\n";
        return 1;
    }
    auto fail = [&](const std::string& w) {
        if (!w.empty()) err << "tvmag: " << w << "\n";
        fs::remove_all(fresh, ec);
        err << "tvmag: " << issue_arg << " not published: " << site_arg << " is unchanged\n";
        return 1;
    };
    // The issue as on its disk, for the live viewer (the pictures by the
    // names the viewer found them by, in any case); the page itself, once.
    std::vector<fs::path> pictures;
    for (const PictureFile* pic : {&checked.pictures.pointer, &checked.pictures.background}) {
        pictures.push_back(pic->path);
        if (!write_whole(fresh / "issue" / pictures.back().filename(), pic->bytes, why)) return fail(why);
    }
    for (size_t k = 0; k < articles.size(); ++k)
        if (!write_whole(fresh / "issue" / articles[k].file, checked.articles[k].bytes, why)) return fail(why);
    // For the main program: the contents file (made from the list when the
    // issue has none), named after the site's title when it names nothing,
    // and the cover, if there is one.
    {
        std::string list, name, file;
        if (contents.name.empty() && to_cp437(title, name)) list = "name=" + name + "\r\n";
        if (!contents.path.empty() && host::read_file(contents.path, file)) list += file;
        else
            for (const auto& a : articles) list += a.file + "\r\n";
        if (!write_whole(fresh / "issue" / "CONTENTS.TXT", std::vector<uint8_t>(list.begin(), list.end()), why))
            return fail(why);
    }
    sim::Drive folder;
    folder.set_folder(issue.string());
    if (std::string cover = folder.resolve("PLOMVEX.PCX"); !cover.empty())
        if (!copy_whole(cover, fresh / "issue" / "PLOMVEX.PCX", why)) return fail(why);
    for (const char* f : kWebFiles)
        if (!copy_whole(web_dir / f, fresh / "viewer" / f, why)) return fail(why);

    SiteJob job{issue, fresh, lang, issue_date(issue, pictures, articles), issue_name, &articles, &checked};
    if (!publish_all(job, jobs, err)) return fail("");
    const std::string toc = contents_html(title, host::cp437_to_utf8(contents.description), lang, job);
    if (!host::write_file_whole((fresh / "index.html").string(), reinterpret_cast<const uint8_t*>(toc.data()), toc.size(), why))
        return fail("cannot write the table of contents (" + why + ")");
    // What this site is made of; the publisher's own files of an earlier
    // one come along, unless the new site has a file of that name.
    std::string manifest;
    for (const std::string& f : files_under(fresh)) manifest += f + "\n";
    if (!host::write_file_whole((fresh / kManifest).string(), reinterpret_cast<const uint8_t*>(manifest.data()),
                                manifest.size(), why))
        return fail("cannot write " + (fresh / kManifest).string() + " (" + why + ")");
    if (fs::is_directory(site, ec)) {
        std::vector<std::string> clash;
        for (const std::string& f : publishers_files(site)) {
            if (fs::exists(fresh / f, ec)) {
                clash.push_back(f);
                continue;
            }
            fs::create_directories((fresh / f).parent_path(), ec);
            if (!ec) fs::copy(site / f, fresh / f, fs::copy_options::copy_symlinks, ec);
            if (ec) return fail("cannot keep " + (site / f).string() + " (" + ec.message() + ")");
        }
        if (!clash.empty()) {
            std::string list;
            for (const auto& c : clash) list += "\n  " + (site / c).string();
            return fail("files added to the site by hand would be replaced by the new site's; move them away first:" +
                        list);
        }
    }

    // Into place: the old site out of the way, the new one in, the old one gone.
    fs::remove_all(old, ec);
    if (fs::exists(site, ec)) fs::rename(site, old, ec);
    if (ec) return fail("cannot move " + site.string() + " aside (" + ec.message() + ")");
    fs::rename(fresh, site, ec);
    if (ec) {
        const std::string cause = ec.message();
        fs::rename(old, site, ec);
        return fail("cannot move the new site into " + site.string() + " (" + cause + ")");
    }
    fs::remove_all(old, ec);
    int pages = 0;
    for (const auto& a : articles) pages += a.pages;
    out << site_arg << ": " << plural(static_cast<int>(articles.size()), "article", "articles") << ", "
        << plural(pages, "page", "pages") << " (the viewer's page from " << web_dir.lexically_normal().string() << ")\n";
    return 0;
}

}  // namespace tvmag
