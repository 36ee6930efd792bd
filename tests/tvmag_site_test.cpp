// tvmag site: a generated issue published whole, checked against the
// viewer's own runs: the headless runner's screenshots, the printer's bytes
// (as text, and read back from the PDF), every drawn line as text; the table
// of contents, a second publication byte for byte, and what stops one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "formats/cp437.h"
#include "tests/support/sheets.h"
#include "tests/support/support.h"
#include "tvmag/tvmag.h"
#include "tvmag/viewer_run.h"
#include "viewer/limits.h"

namespace {

namespace fs = std::filesystem;
using tt::slurp;

// Every file under `dir` by its relative name, with its bytes.
std::map<std::string, std::string> tree(const std::string& dir) {
    // Keys are paths relative to `dir`, so two sites written to different folders compare by the
    // same names. The iterator descends into subfolders, so a page appears as
    // "b-zwei/page-01.png". Hidden files such as ".tvmag-files" are included.
    std::map<std::string, std::string> t;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) t[fs::relative(e.path(), dir).string()] = slurp(e.path().string());
    return t;
}

// The names of the files that differ between two trees (or are in one only).
std::string differ(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    // Each differing name is followed by one blank, so an empty result means the trees match.
    // Tests compare the result with "" so that a failure prints the names. The first loop finds
    // files changed in or missing from `b`; the second adds files found only in `b`.
    std::string d;
    for (const auto& [name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes) d += name + " ";
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) d += name + " ";
    return d;
}

// The text of each <pre> of a page, tags dropped and entities read.
std::vector<std::string> pre_texts(const std::string& html) {
    std::vector<std::string> out;
    // After each block `at` moves to that block's "</pre>", so the next search starts past the
    // block just read.
    for (size_t at = 0; (at = html.find("<pre", at)) != std::string::npos;) {
        // `from` is just past the opening tag's '>', so any attributes of the <pre> are skipped.
        size_t from = html.find('>', at) + 1, to = html.find("</pre>", from);
        std::string t;
        for (size_t i = from; i < to; ++i) {
            // A tag inside the block, such as a colour span, is skipped up to its '>'. The loop's
            // ++i then steps past it, so only the drawn text remains.
            if (html[i] == '<') {
                i = html.find('>', i);
            } else if (html[i] == '&') {
                // The entity runs up to its ';'. The code reads &amp;, &lt;, &gt; and &quot;, and
                // any other entity becomes an apostrophe. For example, "&lt;b&gt;" gives "<b>".
                size_t semi = html.find(';', i);
                std::string e = html.substr(i, semi - i + 1);
                t += e == "&amp;" ? "&" : e == "&lt;" ? "<" : e == "&gt;" ? ">" : e == "&quot;" ? "\"" : "'";
                i = semi;
            } else {
                t += html[i];
            }
        }
        out.push_back(t);
        at = to;
    }
    return out;
}

// Builds an issue folder "heft-7" holding the two pictures and three articles, plus a "web"
// folder. Each web file holds one short line, because the tests only check that these files are
// copied byte for byte.
struct Issue {
    tt::TempDir dir;
    // Members are initialised in declaration order, so `dir` exists before its path is used here.
    std::string issue = dir.path + "/heft-7", web = dir.path + "/web";
    Issue() {
        fs::create_directories(issue);
        fs::create_directories(web);
        // These are the four files the site copies into its viewer folder. A --web folder without
        // the viewer's page is refused (see the Contents test).
        for (const char* f : {"index.html", "front.js", "tviewtm.js", "tviewtm.wasm"})
            std::ofstream(web + "/" + f) << "the page's " << f << "\n";
        // The pictures are written to a separate folder and only the two picture files are copied.
        // This way the issue holds just the pictures and the articles.
        tt::TempDir pictures;
        tt::write_pictures(pictures);
        for (const char* p : {kPointerPicture, kScreenPicture}) fs::copy_file(pictures.path + "/" + p, issue + "/" + p);
        // Umlauts and box drawing, in code page 437.
        write("A-GRUSS.TXT", "^3Gr\x81\xE1" "e aus K\x94ln\n\xC9\xCD\xCD\xCD\xBB\n\xBA \x84\x94\x81 \xBA\n"
                             "\xC8\xCD\xCD\xCD\xBC\n^5Ende & <Schlu\xE1>\n");
        // The title line has blanks around it and a ^2 code. The table expects "Zwei Seiten", so
        // the title is trimmed and the code dropped. Thirty lines at 25 per page make 2 pages.
        std::string two = "  ^2Zwei Seiten  \n";
        for (int i = 2; i <= 30; ++i) two += "Zeile " + std::to_string(i) + "\n";
        write("b-zwei.txt", two);
        // The most the viewer keeps: 600 lines, 24 pages.
        std::string full = "\n^4Das volle Heft\n";
        for (int i = 3; i <= 600; ++i) full += "^" + std::to_string(i % 10) + "Zeile " + std::to_string(i) + "\n";
        write("C-VOLL.TXT", full);
    }
    // Binary mode writes the code page 437 bytes without any newline translation.
    void write(const std::string& name, const std::string& bytes) const { std::ofstream(issue + "/" + name, std::ios::binary) << bytes; }
    // Runs the site command in-process, two articles at a time. `more` goes after the fixed
    // arguments, so a caller may pass an option such as -j a second time. Stdout is discarded, and
    // stderr goes to `err` for the failure message.
    int publish(const std::string& site, std::string& err, std::vector<std::string> more = {}) const {
        std::ostringstream o, e;
        tvmag::Args args = {issue, "-o", site, "--web", web, "-j", "2"};
        args.insert(args.end(), more.begin(), more.end());
        int st = tvmag::site_main(args, o, e);
        err = e.str();
        return st;
    }
};

// The viewer's printout of an article of the issue, and its screens paged
// through by the headless runner.
struct Reference {
    // Every byte the viewer sent to the printer, starting with the box of kBoxBytes bytes.
    std::vector<uint8_t> printer;
    std::vector<std::string> lines;  // the printout's text lines, code page 437
};
// Runs the viewer on a copy of the issue, so the issue folder is never touched. The script waits
// for the start, then presses p to print. It waits 8000 ms, long enough for the 600-line article,
// then leaves with esc.
Reference reference(const Issue& is, const std::string& name) {
    tt::TempDir d;
    for (const auto& e : fs::directory_iterator(is.issue)) fs::copy_file(e.path(), d.path + "/" + e.path().filename().string());
    tt::Run run = tt::run_viewer(d, {name}, "wait 2000\npress p\nwait 50\nrelease p\nwait 8000\npress esc\nwait 50\nrelease esc\nwait 2000\n");
    Reference r;
    r.printer = run.result.printer;
    std::string cur;
    // Reading starts after the box and stops before the last byte. Each line feed ends a line, and
    // the byte after it is skipped, as in `printed`. Text after the last line feed is not kept.
    for (size_t i = tvmag::kBoxBytes; i + 1 < r.printer.size(); ++i) {
        if (r.printer[i] == 0x0A) {
            r.lines.push_back(cur);
            cur.clear();
            ++i;
        } else {
            cur += static_cast<char>(r.printer[i]);
        }
    }
    return r;
}

// The counts the table of contents reports: `lines` is also the number of printout lines, and
// `pages` the number of screens at 25 lines each.
struct Expect {
    const char* file;
    const char* slug;
    const char* title;
    int lines, pages;
};
// In ASCII order "C-VOLL.TXT" would come before "b-zwei.txt". The expected order is A, b, C, so
// the listing without a contents file ignores case.
const Expect kIssue[] = {{"A-GRUSS.TXT", "a-gruss", "Grüße aus Köln", 5, 1},
                         {"b-zwei.txt", "b-zwei", "Zwei Seiten", 30, 2},
                         {"C-VOLL.TXT", "c-voll", "Das volle Heft", 600, 24}};

TEST(TvmagSite, TheIssueAsTheViewerShowsAndPrintsIt) {
    Issue is;
    const std::string site = is.dir.path + "/site";
    std::string err;
    // The value of --lang reaches three places: the html element, the viewer links and the
    // printouts.
    ASSERT_EQ(is.publish(site, err, {"--lang", "de"}), 0) << err;
    const std::string toc = slurp(site + "/index.html");
    EXPECT_NE(toc.find("<html lang=\"de\">"), std::string::npos);
    EXPECT_NE(toc.find("<meta name=\"viewport\""), std::string::npos);
    EXPECT_NE(toc.find("<title>heft-7</title>"), std::string::npos);
    size_t at = 0;
    for (const auto& x : kIssue) {
        // Each entry is an h2 heading with the title, then a paragraph with its counts. The
        // paragraph uses "page" for 1 and "pages" for anything else, so A-GRUSS gives "5 lines, 1
        // page".
        const std::string entry = std::string("<h2>") + x.title + "</h2>\n<p>" + std::to_string(x.lines) + " lines, " +
                                  std::to_string(x.pages) + (x.pages == 1 ? " page" : " pages") + "</p>";
        size_t found = toc.find(entry);
        ASSERT_NE(found, std::string::npos) << entry;
        // `at` holds the previous entry's position, so each entry must come after the one before
        // it.
        EXPECT_GT(found, at) << "out of order: " << x.title;
        at = found;
        // The link runs through the copied viewer, with the article path relative to the viewer
        // folder. Each article is copied into issue/ unchanged.
        EXPECT_NE(toc.find(std::string("viewer/index.html?article=../issue/") + x.file + "&amp;back=../index.html"),
                  std::string::npos);
        EXPECT_EQ(slurp(site + "/issue/" + x.file), slurp(is.issue + "/" + x.file));
    }
    // %23 is an encoded '#'. One article's back link returns to the table of contents at the next
    // entry's anchor, a-2 being the second entry. In the Contents test the last entry's back link
    // has no anchor.
    EXPECT_NE(toc.find("&amp;back=../index.html%23a-2&amp;lang=de&amp;printout=../"), std::string::npos)
        << "the next article offered";
    for (const char* f : {"index.html", "front.js", "tviewtm.js", "tviewtm.wasm"})
        EXPECT_EQ(slurp(site + "/viewer/" + f), slurp(is.web + "/" + f));
    for (const char* p : {kPointerPicture, kScreenPicture})
        EXPECT_EQ(slurp(site + "/issue/" + p), slurp(is.issue + "/" + p));

    // For each article, the site's printouts and pages are compared with the viewer's own run on
    // the same article.
    for (const auto& x : kIssue) {
        SCOPED_TRACE(x.file);
        const std::string dir = site + "/" + x.slug;
        Reference ref = reference(is, x.file);
        // ASSERT rather than EXPECT, because the page loop below indexes `ref.lines` up to
        // `x.lines`.
        ASSERT_EQ(static_cast<int>(ref.lines.size()), x.lines);
        // The printouts: the text as printed, the PDF's sheets read back.
        EXPECT_EQ(slurp(site + "/" + x.slug + ".txt"), host::printer_to_utf8(ref.printer));
        // The PDF is checked only where tt::usable finds pdftotext. The text it reads back must
        // match the sheets computed from the same printer bytes.
        if (tt::usable("pdftotext", "the text of the site's PDF printouts")) {
            tt::TempDir read;  // pdftotext's file beside a copy, not in the site
            fs::copy_file(site + "/" + x.slug + ".pdf", read.path + "/p.pdf");
            EXPECT_EQ(tt::pdf_text(read.path + "/p.pdf"), tt::sheets(ref.printer));
        }

        // Each page: the runner's screenshot, and every drawn line as text.
        const std::string html = slurp(dir + "/index.html");
        EXPECT_NE(html.find(std::string("<title>") + x.title + "</title>"), std::string::npos);
        EXPECT_NE(html.find(std::string("<h1>") + x.title + "</h1>"), std::string::npos);
        // The page links back to its own entry in the table of contents.
        EXPECT_NE(html.find("href=\"../index.html#a-"), std::string::npos);
        std::vector<std::string> texts = pre_texts(html);
        // There is one <pre> per screen page, so the count must equal the page count.
        ASSERT_EQ(static_cast<int>(texts.size()), x.pages);
        tt::TempDir run;
        for (const auto& e : fs::directory_iterator(is.issue)) fs::copy_file(e.path(), run.path + "/" + e.path().filename().string());
        // The pointer is parked at the same point tvmag uses for the site's pages. Otherwise the
        // drawn pointer would make the PNG files differ.
        std::string script = "wait 2000\nmouse " + std::to_string(tvmag::kParkX) + " " + std::to_string(tvmag::kParkY) + "\nwait 100\n";
        for (int p = 1; p <= x.pages; ++p)
            script += (p > 1 ? "press pgdn\nwait 50\nrelease pgdn\nwait 500\n" : "") + std::string("shot r") + std::to_string(p) + ".png\n";
        run.write("s.txt", script + "press esc\nwait 50\nrelease esc\nwait 2000\n");
        std::string out;
        // TVIEWTM_BIN is pasted in by string literal concatenation. Changing into the copied
        // folder lets the viewer find its pictures in its current directory.
        ASSERT_EQ(tt::run_process("cd " + run.path + " && " TVIEWTM_BIN " --headless --script s.txt " + x.file, out), 0);
        for (int p = 0; p < x.pages; ++p) {
            char png[32];
            // The page number is given two digits: page 1 becomes "/page-01.png" and page 24
            // "/page-24.png".
            std::snprintf(png, sizeof png, "/page-%02d.png", p + 1);
            EXPECT_EQ(slurp(dir + png), slurp(run.path + "/r" + std::to_string(p + 1) + ".png")) << png;
            std::string want;
            for (int r = p * 25; r < std::min(x.lines, p * 25 + 25); ++r) {
                const std::string& l = ref.lines[static_cast<size_t>(r)];
                want += host::cp437_to_utf8(reinterpret_cast<const uint8_t*>(l.data()), std::min<size_t>(l.size(), 80)) + "\n";
            }
            EXPECT_EQ(texts[static_cast<size_t>(p)], want) << "page " << p + 1;
        }
        // No page file may exist past the last page.
        char past[32];
        std::snprintf(past, sizeof past, "/page-%02d.png", x.pages + 1);
        EXPECT_FALSE(fs::exists(dir + past));
    }

    // Published again, into the same folder and into another: byte for byte.
    const auto first = tree(site);
    ASSERT_EQ(is.publish(site, err, {"--lang", "de"}), 0) << err;
    EXPECT_EQ(differ(tree(site), first), "");
    // The same options but one article at a time: the result must not depend on how many run at
    // once.
    ASSERT_EQ(is.publish(is.dir.path + "/again", err, {"--lang", "de", "-j", "1"}), 0) << err;
    EXPECT_EQ(differ(tree(is.dir.path + "/again"), first), "");

    // An article with an error: exit 1 with the finding, the site as it was.
    is.write("D-UTF8.TXT", "Gr\xC3\xBC\xC3\x9F" "e\n");
    EXPECT_EQ(is.publish(site, err), 1);
    EXPECT_NE(err.find("D-UTF8.TXT:1:3: error: the article is UTF-8"), std::string::npos) << err;
    EXPECT_NE(err.find("not published"), std::string::npos) << err;
    EXPECT_EQ(differ(tree(site), first), "");
    // Both sites live in the issue's parent folder. No entry whose name contains ".tvmag-" may be
    // left there after the failed run.
    for (const auto& e : fs::directory_iterator(is.dir.path))
        EXPECT_EQ(e.path().filename().string().find(".tvmag-"), std::string::npos) << e.path();
}

// Without SOURCE_DATE_EPOCH the printouts are dated by the issue's newest
// file, the pictures included when their names are in capitals.
TEST(TvmagSite, ThePrintoutsCarryTheNewestFilesDate) {
    Issue is;
    // The variable is saved so the test leaves the environment as it found it. It is set again
    // only if it was set before.
    const char* was = std::getenv("SOURCE_DATE_EPOCH");
    const std::string saved = was ? was : "";
    unsetenv("SOURCE_DATE_EPOCH");
    // Turns seconds since the epoch into a file time through the system clock.
    const auto at = [](int64_t s) { return fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(s))); };
    // Every file gets the same older time. Then one picture, renamed in capitals, gets a later
    // time of 1100000000 s, so it alone is the newest.
    for (const auto& e : fs::directory_iterator(is.issue)) fs::last_write_time(e.path(), at(1000000000));
    fs::rename(is.issue + "/plomvex4.vxg", is.issue + "/PLOMVEX4.VXG");
    fs::last_write_time(is.issue + "/PLOMVEX4.VXG", at(1100000000));
    const std::string site = is.dir.path + "/site";
    std::string err;
    const int st = is.publish(site, err);
    if (was) setenv("SOURCE_DATE_EPOCH", saved.c_str(), 1);
    ASSERT_EQ(st, 0) << err;
    // The creation date expected here is 1100000000 s written in UTC. So the renamed picture's
    // time, not the articles' older time, dates the printouts.
    EXPECT_NE(slurp(site + "/b-zwei.pdf").find("/CreationDate (20041109113320Z)"), std::string::npos);
}

TEST(TvmagSite, TheOrderAndTitlesOfContentsTxt) {
    Issue is;
    // This file is not named in the contents file, so its UTF-8 error cannot stop the run.
    is.write("D-UTF8.TXT", "Gr\xC3\xBC\xC3\x9F" "e\n");  // not listed: neither checked nor published
    // The blanks, the '&' and the '?' show up URL-encoded in the link, as Heft%20%26%20Co%3F.txt.
    // The slug, heft-co, keeps only letters and hyphens.
    is.write("Heft & Co?.txt", "Leserbriefe\n");  // a name a URL must encode, a folder name must not take
    // A tab separates the name from a title. CRLF and an empty line are accepted. "c-voll.txt"
    // names C-VOLL.TXT, so names match without regard to case. The order of the lines is the order
    // of the table.
    is.write("Contents.txt", "c-voll.txt\tDas ganze Heft & mehr\r\n\nA-GRUSS.TXT\nHeft & Co?.txt\n");
    const std::string site = is.dir.path + "/site";
    std::string err;
    // The title's '<' and '>' are escaped in the HTML and URL-encoded in the name= parameter of
    // each link.
    ASSERT_EQ(is.publish(site, err, {"--title", "Heft 7 <1994>"}), 0) << err;
    const std::string toc = slurp(site + "/index.html");
    // Without --lang, the html element carries no lang attribute.
    EXPECT_NE(toc.find("<html>"), std::string::npos) << "no language claimed";
    EXPECT_NE(toc.find("<title>Heft 7 &lt;1994&gt;</title>"), std::string::npos);
    size_t a = toc.find("<h2>Das ganze Heft &amp; mehr</h2>\n<p>600 lines, 24 pages</p>");
    size_t b = toc.find("<h2>Grüße aus Köln</h2>\n<p>5 lines, 1 page</p>");
    ASSERT_NE(a, std::string::npos) << toc;
    ASSERT_NE(b, std::string::npos) << toc;
    EXPECT_LT(a, b);
    // This is the last entry, so its back link has no anchor. Its title is "Leserbriefe", taken
    // from the article's first line.
    EXPECT_NE(toc.find("<a href=\"viewer/index.html?article=../issue/Heft%20%26%20Co%3F.txt&amp;back=../index.html"
                       "&amp;printout=../heft-co&amp;title=Leserbriefe&amp;name=Heft%207%20%3C1994%3E\">"),
              std::string::npos) << toc;
    EXPECT_NE(toc.find("<a href=\"heft-co/index.html\">"), std::string::npos);
    EXPECT_EQ(slurp(site + "/issue/Heft & Co?.txt"), "Leserbriefe\n");
    EXPECT_TRUE(fs::exists(site + "/heft-co.pdf"));
    EXPECT_EQ(toc.find("Zwei Seiten"), std::string::npos);
    // b-zwei is left out of the contents file, so it is neither listed nor given a folder.
    EXPECT_FALSE(fs::exists(site + "/b-zwei"));
    EXPECT_NE(slurp(site + "/c-voll/index.html").find("<h1>Das ganze Heft &amp; mehr</h1>"), std::string::npos);
    // Next follows the order of the contents file, from c-voll to a-gruss.
    EXPECT_NE(slurp(site + "/c-voll/index.html").find("href=\"../a-gruss/index.html\">Next"), std::string::npos);

    // A name that is not in the issue, a folder that is not a site, no page.
    is.write("Contents.txt", "A-GRUSS.TXT\nnone.txt\n");
    // An unknown name stops the run with status 2 and is reported with the contents file's line
    // number.
    EXPECT_EQ(is.publish(site, err), 2);
    EXPECT_NE(err.find("Contents.txt:2: no article \"none.txt\""), std::string::npos) << err;
    // The contents file is made valid again, so the next checks fail only for the reason they
    // test.
    is.write("Contents.txt", "A-GRUSS.TXT\n");
    tt::TempDir mine;
    mine.write("letter.txt", "mine");
    // A folder with files but no site made by tvmag is refused, and its one file is left
    // untouched.
    EXPECT_EQ(is.publish(mine.path, err), 2);
    EXPECT_NE(err.find("neither empty nor a site made by tvmag site"), std::string::npos) << err;
    EXPECT_EQ(tree(mine.path).size(), 1u);
    std::ostringstream o, e;
    // When the folder named by --web does not exist, the error ends with its path.
    EXPECT_EQ(tvmag::site_main({is.issue, "-o", site, "--web", is.dir.path + "/nowhere"}, o, e), 2);
    EXPECT_NE(e.str().find("no web page of the viewer"), std::string::npos) << e.str();
    EXPECT_NE(e.str().find(is.dir.path + "/nowhere\n"), std::string::npos) << e.str();
    // A language value containing a double quote is refused with status 2.
    EXPECT_EQ(tvmag::site_main({is.issue, "-o", site, "--lang", "de\"x"}, o, e), 2);
    EXPECT_EQ(tvmag::site_main({is.issue}, o, e), 2);
}

TEST(TvmagSite, TheIssuesNameLanguageAndDescriptionFromItsContentsFile) {
    Issue is;
    // The contents file name is in capitals and the keys mix case ("Lang"). Settings precede the
    // articles. A second tab on an article line gives that article its own language.
    is.write("CONTENTS.TXT", "name=BITPOST Nr. 3\r\nLang=de\ndescription=Heft & mehr\nA-GRUSS.TXT\tGruss\tfr\nb-zwei.txt\n");
    const std::string site = is.dir.path + "/site";
    std::string err;
    ASSERT_EQ(is.publish(site, err), 0) << err;
    const std::string toc = slurp(site + "/index.html");
    EXPECT_NE(toc.find("<html lang=\"de\">"), std::string::npos);
    EXPECT_NE(toc.find("<title>BITPOST Nr. 3</title>"), std::string::npos);
    EXPECT_NE(toc.find("<p>Heft &amp; mehr</p>"), std::string::npos) << toc;
    // A-GRUSS's own lang=fr replaces the issue's de. b-zwei, without a language of its own, gets
    // de.
    EXPECT_NE(toc.find("A-GRUSS.TXT&amp;back=../index.html%23a-2&amp;lang=fr&amp;"), std::string::npos) << toc;
    EXPECT_NE(toc.find("b-zwei.txt&amp;back=../index.html&amp;lang=de&amp;"), std::string::npos) << toc;
    // The live viewer names the article by its title and the issue in its box.
    EXPECT_NE(toc.find("&amp;printout=../a-gruss&amp;title=Gruss&amp;name=BITPOST%20Nr.%203\">"), std::string::npos) << toc;
    EXPECT_NE(slurp(site + "/b-zwei/index.html").find("&amp;title=Zwei%20Seiten&amp;name=BITPOST%20Nr.%203\""),
              std::string::npos);
    // The printouts name the issue, in a box of the same width.
    const std::string named = "│Dieser  Text stammt aus BITPOST Nr. 3. Bitte schreibe  deinen  Kommentar  zu│\n";
    for (const char* slug : {"a-gruss", "b-zwei"}) {
        const std::string text = slurp(site + "/" + slug + ".txt");
        // The named line must come right after the line ending in the box's top-right corner, and
        // before the line starting "diesem  Text".
        EXPECT_NE(text.find("┐\n" + named + "│diesem  Text"), std::string::npos) << text;
        const std::string pdf = slurp(site + "/" + slug + ".pdf");
        EXPECT_NE(pdf.find("/Subject (BITPOST Nr. 3)"), std::string::npos) << slug;
    }
    EXPECT_NE(slurp(site + "/a-gruss.pdf").find("/Title (Gruss)"), std::string::npos);
    EXPECT_NE(slurp(site + "/b-zwei.pdf").find("/Title (Zwei Seiten)"), std::string::npos);

    // Names the box cannot hold, and settings no one knows, are refused.
    struct Refused {
        std::string contents;
        std::vector<std::string> more;
        std::string says;
    } refused[] = {
        {"name=Das Diskmagazin der Bitschubser\nA-GRUSS.TXT\n", {},
         "the issue's name \"Das Diskmagazin der Bitschubser\" does not fit the printout's box: at most 20 characters"},
        {"A-GRUSS.TXT\n", {"--title", "Die Bitschubser Nr. 7"}, "(shorten --title)"},
        {"A-GRUSS.TXT\n", {"--title", "Grüße €"}, "\"Grüße €\" does not fit"},
        {"A-GRUSS.TXT\ntitle=Heft\n", {}, "CONTENTS.TXT:2: unknown setting \"title\""},
    };
    for (const auto& r : refused) {
        is.write("CONTENTS.TXT", r.contents);
        EXPECT_EQ(is.publish(site, err, r.more), 2) << r.contents;
        EXPECT_NE(err.find(r.says), std::string::npos) << err;
    }
    // Every refusal happens before anything is written, so the site still has the table from the
    // first run.
    EXPECT_EQ(slurp(site + "/index.html"), toc) << "the site stays as it was";
}

// A republication keeps what the publisher added by hand, or stops, naming
// it, where the new site would write a file of that name; a failing call
// is told with its own cause.
TEST(TvmagSite, ThePublishersFilesAreKept) {
    Issue is;
    const std::string site = is.dir.path + "/site";
    std::string err;
    ASSERT_EQ(is.publish(site, err), 0) << err;
    // A file and a folder added by hand, which the site never wrote.
    std::ofstream(site + "/impressum.html") << "<p>Impressum</p>\n";
    fs::create_directories(site + "/extra");
    std::ofstream(site + "/extra/logo.txt") << "logo\n";
    ASSERT_EQ(is.publish(site, err), 0) << err;
    EXPECT_EQ(slurp(site + "/impressum.html"), "<p>Impressum</p>\n");
    EXPECT_EQ(slurp(site + "/extra/logo.txt"), "logo\n");
    // .tvmag-files lists the files the site wrote, such as b-zwei/page-02.png, and not the added
    // ones. A republication uses this list to tell its own files from the publisher's.
    EXPECT_EQ(slurp(site + "/.tvmag-files").find("impressum.html"), std::string::npos);
    EXPECT_NE(slurp(site + "/.tvmag-files").find("b-zwei/page-02.png\n"), std::string::npos);

    // A new article whose pages would land on the publisher's file.
    std::ofstream(site + "/d-neu.pdf") << "mine\n";
    is.write("D-NEU.TXT", "neu\n");
    const auto before = tree(site);
    EXPECT_EQ(is.publish(site, err), 1);
    EXPECT_NE(err.find("files added to the site by hand would be replaced by the new site's; move them away first:\n  " +
                       site + "/d-neu.pdf\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(differ(tree(site), before), "");

    // The parent is a file: the first failing call's cause.
    std::ofstream(is.dir.path + "/plain") << "x";
    EXPECT_EQ(is.publish(is.dir.path + "/plain/site", err), 1);
    EXPECT_NE(err.find("(Not a directory)"), std::string::npos) << err;
    EXPECT_NE(err.find("not published"), std::string::npos) << err;
}

// The articles with errors are named; a name DOS cannot hold is warned about.
TEST(TvmagSite, TheFailingArticleAndDosNames) {
    Issue is;
    std::string long_one;
    // 700 lines exceed the viewer's 600, which is an error that stops the whole run.
    for (int i = 0; i < 700; ++i) long_one += "Zeile " + std::to_string(i) + "\n";
    is.write("Fortsetzungsroman.txt", long_one);
    std::string err;
    EXPECT_EQ(is.publish(is.dir.path + "/site", err), 1);
    EXPECT_NE(err.find("not published (errors in Fortsetzungsroman.txt): "), std::string::npos) << err;
    fs::remove(is.issue + "/Fortsetzungsroman.txt");
    // A name with umlauts and blanks is only a warning: the run exits 0 and suggests an 8.3 name.
    is.write("Gr\u00FC\u00DFe an alle.txt", "Hallo\n");
    EXPECT_EQ(is.publish(is.dir.path + "/site", err), 0) << err;
    EXPECT_NE(err.find("warning: \"Gr\u00FC\u00DFe an alle.txt\" cannot be a DOS file name (tvmag dos needs 8.3 "
                       "names: up to 8 letters or digits, a dot, up to 3 more): call it GRUESSEA.TXT"),
              std::string::npos)
        << err;
}

}  // namespace
