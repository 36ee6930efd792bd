/*
 * Reads an issue folder's list of articles. read_contents lists and sorts the folder's regular
 * files; without a contents.txt it takes every .txt file, otherwise parse_contents reads that file
 * and each listed name is matched against the folder. parse_contents sorts lines into settings
 * (name, lang, description) and tab-separated articles (file, title, lang). Problems never stop
 * reading: each becomes a "path:line: why" string in errors.
 */
#include "formats/contents.h"

#include <algorithm>
#include <filesystem>

#include "formats/cp437.h"
#include "formats/read_file.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// Only ASCII A-Z is folded; code page 437 letters stay as they are.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
}

// Stripping CR makes CR LF lines come out the same as LF lines.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

// A tag is 1 to 35 characters of subtags with 1 to 8 letters, joined by single hyphens. Digits are
// allowed only after the first hyphen, so "de-AT" and "es-419" pass and "2de" fails.
bool valid_lang_tag(const std::string& tag) {
    if (tag.empty() || tag.size() > 35 || tag.front() == '-' || tag.back() == '-') return false;
    size_t run = 0;
    for (size_t i = 0; i < tag.size(); ++i) {
        char c = tag[i];
        bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (c == '-') {
            if (run == 0) return false;
            run = 0;
        } else if (alpha || (c >= '0' && c <= '9' && tag.find('-') < i)) {
            if (++run > 8) return false;
        } else {
            return false;
        }
    }
    return true;
}

Contents parse_contents(const std::string& path, const std::vector<uint8_t>& bytes) {
    Contents c;
    c.path = path;
    std::string text(bytes.begin(), bytes.end());
    // A leading BOM puts the whole file in UTF-8 mode; without one, the bytes are taken as code
    // page 437 as they stand.
    const bool utf8 = text.rfind("\xEF\xBB\xBF", 0) == 0;
    if (utf8) text.erase(0, 3);
    int no = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // After a final '\n', at equals the size, so no empty extra line is read.
        at = end + 1;
        ++no;
        auto bad = [&](const std::string& why) { c.errors.push_back(path + ":" + std::to_string(no) + ": " + why); };
        if (utf8) {
            std::string cp;
            if (!utf8_to_cp437(line, cp)) {
                bad("a character without a code page 437 form (or not UTF-8)");
                continue;
            }
            line = cp;
        }
        if (trim(line).empty()) continue;
        const size_t eq = line.find('='), tab = line.find('\t');
        // The '=' counts only before any tab, so a title such as "a=b" after the tab still makes
        // an article line.
        if (eq != std::string::npos && (tab == std::string::npos || eq < tab)) {
            const std::string key = lower(trim(line.substr(0, eq))), value = trim(line.substr(eq + 1));
            if (key == "name") c.name = value;
            else if (key == "description") c.description = value;
            else if (key != "lang") bad("unknown setting \"" + trim(line.substr(0, eq)) + "\" (name, lang, description)");
            else if (!valid_lang_tag(value)) bad("lang=" + value + " is not a language tag (like de or de-AT)");
            else c.lang = value;
            continue;
        }
        ContentsArticle a;
        a.line = no;
        // With no tab, substr(0, npos) takes the whole line as the file name.
        a.file = trim(line.substr(0, tab));
        if (tab != std::string::npos) {
            const std::string rest = line.substr(tab + 1);
            const size_t tab2 = rest.find('\t');
            a.title = trim(rest.substr(0, tab2));
            if (tab2 != std::string::npos) a.lang = trim(rest.substr(tab2 + 1));
        }
        // A bad lang is reported, but the article is still kept with no lang.
        if (!a.lang.empty() && !valid_lang_tag(a.lang)) {
            bad("\"" + a.lang + "\" is not a language tag (like de or de-AT)");
            a.lang.clear();
        }
        if (a.file.empty()) {
            bad("an article line without a file name");
            continue;
        }
        c.articles.push_back(a);
    }
    return c;
}

Contents read_contents(const std::string& folder) {
    Contents c;
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec)) names.push_back(e.path().filename().string());
    if (ec) {
        c.errors.push_back("cannot list " + folder + " (" + ec.message() + ")");
        return c;
    }
    // Name order as DOS sees names: letters in either case alike.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Names equal apart from case are ordered by exact comparison, so the order is fixed.
        return lower(a) != lower(b) ? lower(a) < lower(b) : a < b;
    });
    auto file = std::find_if(names.begin(), names.end(), [](const std::string& n) { return lower(n) == "contents.txt"; });
    if (file == names.end()) {
        for (const auto& n : names)
            if (n.size() > 4 && lower(n.substr(n.size() - 4)) == ".txt") c.articles.push_back({n, "", "", 0});
        if (c.articles.empty()) c.errors.push_back("no articles (*.txt) in " + folder);
        return c;
    }
    const std::string list = (fs::path(folder) / *file).string();
    std::vector<uint8_t> bytes;
    if (!read_file(list, bytes)) {
        c.path = list;
        c.errors.push_back("cannot read " + list);
        return c;
    }
    c = parse_contents(list, bytes);
    std::vector<std::string> seen;
    for (auto& a : c.articles) {
        const std::string at = list + ":" + std::to_string(a.line) + ": ";
        // A name in the issue folder, in any case, as the viewer's DOS would find it.
        auto found = std::find(names.begin(), names.end(), a.file);
        if (found == names.end())
            found = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return lower(n) == lower(a.file); });
        if (a.file.find('/') != std::string::npos || a.file.find('\\') != std::string::npos || found == names.end()) {
            c.errors.push_back(at + "no article \"" + a.file + "\" in " + folder);
            continue;
        }
        // A duplicate is reported but stays in articles.
        if (std::find(seen.begin(), seen.end(), *found) != seen.end())
            c.errors.push_back(at + "\"" + a.file + "\" is listed twice");
        seen.push_back(*found);
        // The article takes the folder's own spelling of the name.
        a.file = *found;
    }
    if (c.articles.empty()) c.errors.push_back(list + " lists no articles");
    return c;
}

}  // namespace host
