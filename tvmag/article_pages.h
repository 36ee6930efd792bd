// One article as web pages: the viewer's runs that show and print it, and
// the web-ready page of its screens with their text (`pages`, `site`).
#pragma once
#include <string>
#include <vector>

#include "tvmag/tvmag.h"
#include "tvmag/viewer_run.h"

namespace tvmag {

// The article shown page by page and printed, in one run of the viewer.
struct ArticleRuns {
    ViewerRun viewer;   // its shots, one a page, and its printout
    int lines = 0, pages = 1;  // the printout's lines (table slots) and the pages that hold them
    int file_lines = 0;        // the file's lines, as an editor counts them
    std::string error;  // empty when the run succeeded
};
// `slots`: the table slots `check` counts, which give the pages to show; the
// printout, one line a slot, proves them.
ArticleRuns run_article(const DriveSetup& drive, const std::string& article, const ArticleReport& checked);

// The article's title: its first printed line with a letter or digit,
// without the blanks and box drawing around it, one blank between words,
// in UTF-8; `fallback` when there is none.
std::string article_title(const ArticleRuns& runs, const std::string& fallback);

// What the page links to besides its own pictures; empty links are left out.
struct PageLinks {
    std::string contents, prev, next;     // other pages of the site
    std::string read, pdf, text;          // the live viewer and the printouts
};

// Writes page-NN.png and index.html into `dir` (which exists). False with
// the reason in `error`.
bool write_article_pages(const std::string& dir, const ArticleRuns& runs, const std::string& title,
                         const std::string& lang, const PageLinks& links, std::string& error);

// Shared by the pages of a site.
std::string html_escape(const std::string& s);
std::string html_head(const std::string& title, const std::string& lang);
bool valid_lang(const std::string& lang);

}  // namespace tvmag
