// An issue's contents file (CONTENTS.TXT), code page 437, one entry a line:
//   name=WUMa-PaXuLoM #6            the name
//   lang=de                         the language
//   description=...                 a short description
//   VORWORT.TXT<TAB>Vorwort<TAB>en  an article, its title and its own language
// A line is a setting when the text before its first '=' has no tab; '='
// is not a DOS file name's character, so no article is ever taken for one.
// A UTF-8 byte order mark at the start marks a UTF-8 file: its text is
// taken to code page 437. Blank lines are ignored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct ContentsArticle {
    std::string file;   // as found in the issue folder (as written when it is not there)
    std::string title;  // code page 437; empty: none given
    std::string lang;   // its own language; empty: the issue's
    int line = 0;       // where the contents file names it (0: not from a file)
};

struct Contents {
    std::string path;  // the contents file read; empty when the folder was listed
    std::string name, lang, description;  // code page 437; empty: not given
    std::vector<ContentsArticle> articles;
    // "PATH:LINE: why": what a tool refuses (an unknown setting, a bad
    // language, a UTF-8 character without a code page 437 form, an article
    // that is missing or listed twice); the main program reads on past them.
    std::vector<std::string> errors;
};

// The contents file's text; `path` only names it in the errors.
Contents parse_contents(const std::string& path, const std::vector<uint8_t>& bytes);

// The issue in `folder`: its contents file, found in any case, with the
// article names matched to the folder's files in any case as DOS would;
// without one, every *.TXT in name order (letters in either case alike).
// An issue without articles, or a folder or file that cannot be read, is an
// error too.
Contents read_contents(const std::string& folder);

// A language tag's shape: letters, then subtags of letters and digits.
bool valid_lang_tag(const std::string& tag);

}  // namespace host
