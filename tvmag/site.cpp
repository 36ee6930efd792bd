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
#include "formats/write_file.h"
#include "sim/drive.h"
#include "tvmag/article_pages.h"
#include "tvmag/tvmag.h"
#include "viewer/issuebox.h"

namespace tvmag {

namespace {

namespace fs = std::filesystem;

const char* const kWebFiles[] = {"index.html", "front.js", "tviewtm.js", "tviewtm.wasm"};
const char* const kPictures[] = {"plomvex3.vxg", "plomvex4.vxg"};

struct Article {
    std::string file;   // its name in the issue folder
    std::string title;  // from contents.txt, else from its printout
    std::string slug;   // its pages' folder and its printouts' names
    std::string lang;   // its own language, when the contents file gives one
    int lines = 0, pages = 0;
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

// A folder tvmag site may replace: missing, empty, or an earlier site.
bool replaceable(const fs::path& site) {
    std::error_code ec;
    if (!fs::exists(site, ec)) return true;
    if (!fs::is_directory(site, ec)) return false;
    if (fs::is_empty(site, ec)) return true;
    std::string index;
    return read_text(site / "index.html", index) && index.find("<meta name=\"generator\" content=\"tvmag\">") != std::string::npos;
}

bool copy_whole(const fs::path& from, const fs::path& to, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!read_file(from.string(), bytes)) {
        error = "cannot read " + from.string();
        return false;
    }
    if (!host::write_file_whole(to.string(), bytes.data(), bytes.size(), error)) {
        error = "cannot write " + to.string() + " (" + error + ")";
        return false;
    }
    return true;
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

struct SiteJob {
    fs::path issue, out;
    std::string lang, date;
    std::string issue_name;  // code page 437, for the printout box; empty: none
    std::vector<Article>* articles;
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
    const std::string path = fs::absolute(job.issue / a.file).string();
    // The viewer as the issue's disk has it: its name in the printout box.
    // This process ends after the article, so the name goes with it.
    setissuename(reinterpret_cast<const uint8_t*>(job.issue_name.c_str()));
    ArticleRuns runs = run_article([&](sim::Machine& m) { m.drive.set_folder(job.issue.string()); }, path);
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
    const auto& prn = runs.printed.printer;
    if (ec) return "!cannot make " + dir.string() + " (" + ec.message() + ")";
    if (!write_article_pages(dir.string(), runs, title, a.lang.empty() ? job.lang : a.lang, links, why) ||
        !host::write_printout_pdf((job.out / (a.slug + ".pdf")).string(), prn.data(), prn.size(), why, job.date, title,
                                  host::cp437_to_utf8(job.issue_name)) ||
        !host::write_printout_text((job.out / (a.slug + ".txt")).string(), prn.data(), prn.size(), why))
        return "!" + a.file + ": " + why;
    // Only a title of the printout's own (one short line) goes back: the
    // answer stays far below what a pipe holds while the parent waits.
    return std::to_string(runs.lines) + " " + std::to_string(runs.pages) + "\t" + (a.title.empty() ? title : "");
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
        Article& a = all[it->second.k];
        running.erase(it);
        int lines = 0, pages = 0;
        size_t tab = answer.find('\t');
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty() || answer[0] == '!' ||
            tab == std::string::npos || std::sscanf(answer.c_str(), "%d %d", &lines, &pages) != 2) {
            err << "tvmag: " << (answer.size() > 1 && answer[0] == '!' ? answer.substr(1) : a.file + ": the viewer's run failed")
                << "\n";
            ok = false;
            continue;
        }
        a.lines = lines;
        a.pages = pages;
        if (a.title.empty()) a.title = answer.substr(tab + 1);
    }
    return ok;
}

std::string contents_html(const std::string& title, const std::string& description, const std::string& lang,
                          const SiteJob& job) {
    const auto& all = *job.articles;
    std::string h = html_head(title, lang) + "<header>\n<h1>" + html_escape(title) + "</h1>\n<p>" +
                    (description.empty() ? "" : html_escape(description) + "</p>\n<p>") +
                    plural(static_cast<int>(all.size()), "article", "articles") + "</p>\n</header>\n<main>\n<ol class=\"toc\">\n";
    for (size_t k = 0; k < all.size(); ++k) {
        const Article& a = all[k];
        const std::string t = html_escape(a.title);
        h += "<li id=\"a-" + std::to_string(k + 1) + "\">\n<h2>" + t + "</h2>\n<p>" + plural(a.lines, "line", "lines") +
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
    std::string issue_arg, site_arg, title, lang, web;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool more = i + 1 < args.size();
        if (a == "-o" && more) site_arg = args[++i];
        else if (a == "--title" && more) title = args[++i];
        else if (a == "--lang" && more) lang = args[++i];
        else if (a == "--web" && more) web = args[++i];
        else if (a == "-j" && more) {
            char* end = nullptr;
            long n = std::strtol(args[++i].c_str(), &end, 10);
            if (*end || n < 1 || n > 256) return bad_usage("site", err);
            jobs = static_cast<int>(n);
        } else if (a.rfind("-", 0) == 0 || !issue_arg.empty()) return bad_usage("site", err);
        else issue_arg = a;
    }
    if (issue_arg.empty() || site_arg.empty()) return bad_usage("site", err);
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
    Args check = {"--drive", issue.string()};
    for (const auto& a : articles) check.push_back((issue / a.file).string());
    std::ostringstream found;
    int checked = check_main(check, found, err);
    if (checked != 0) {
        err << found.str() << "tvmag: " << issue_arg << " not published: " << site_arg << " is unchanged\n";
        return checked;
    }
    std::istringstream findings(found.str());
    for (std::string line; std::getline(findings, line);)
        if (line.find(": warning: ") != std::string::npos) err << line << "\n";

    give_slugs(articles);
    const fs::path parent = site.parent_path();
    const fs::path fresh = parent / ("." + site.filename().string() + ".tvmag-new");
    const fs::path old = parent / ("." + site.filename().string() + ".tvmag-old");
    fs::remove_all(fresh, ec);
    fs::create_directories(fresh / "issue", ec);
    fs::create_directory(fresh / "viewer", ec);
    if (ec) {
        err << "tvmag: cannot make " << fresh.string() << " (" << ec.message() << ")\n";
        return 1;
    }
    auto fail = [&](const std::string& w) {
        if (!w.empty()) err << "tvmag: " << w << "\n";
        fs::remove_all(fresh, ec);
        err << "tvmag: " << issue_arg << " not published: " << site_arg << " is unchanged\n";
        return 1;
    };
    // The issue as on its disk, for the live viewer; the page itself, once.
    sim::Drive drive;
    drive.set_folder(issue.string());
    std::vector<fs::path> pictures;  // by the names the viewer finds them by, in any case
    for (const char* p : kPictures) {
        pictures.push_back(drive.resolve(p));
        if (!copy_whole(pictures.back(), fresh / "issue" / pictures.back().filename(), why)) return fail(why);
    }
    for (const auto& a : articles)
        if (!copy_whole(issue / a.file, fresh / "issue" / a.file, why)) return fail(why);
    for (const char* f : kWebFiles)
        if (!copy_whole(web_dir / f, fresh / "viewer" / f, why)) return fail(why);

    SiteJob job{issue, fresh, lang, issue_date(issue, pictures, articles), issue_name, &articles};
    if (!publish_all(job, jobs, err)) return fail("");
    const std::string toc = contents_html(title, host::cp437_to_utf8(contents.description), lang, job);
    if (!host::write_file_whole((fresh / "index.html").string(), reinterpret_cast<const uint8_t*>(toc.data()), toc.size(), why))
        return fail("cannot write the table of contents (" + why + ")");

    // Into place: the old site out of the way, the new one in, the old one gone.
    fs::remove_all(old, ec);
    if (fs::exists(site, ec)) fs::rename(site, old, ec);
    if (ec) return fail("cannot move " + site.string() + " aside (" + ec.message() + ")");
    fs::rename(fresh, site, ec);
    if (ec) {
        fs::rename(old, site, ec);
        return fail("cannot move the new site into " + site.string());
    }
    fs::remove_all(old, ec);
    int pages = 0;
    for (const auto& a : articles) pages += a.pages;
    out << site_arg << ": " << plural(static_cast<int>(articles.size()), "article", "articles") << ", "
        << plural(pages, "page", "pages") << " (the viewer's page from " << web_dir.lexically_normal().string() << ")\n";
    return 0;
}

}  // namespace tvmag
