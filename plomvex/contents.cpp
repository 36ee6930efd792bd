// The issue's contents: CONTENTS.TXT (code page 437; "name=", "lang=" and
// "description=" settings, then one article a line: file, tab, title, tab,
// language), or, without it, every *.TXT sorted by name.
#include "plomvex/plomvex.h"

Article articles[kMaxArticles];
int16_t articlecount;
char issuename[kIssueBytes];

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Copies at most size - 1 bytes and ends the copy.
void copyout(char* to, const char* from, int size) {
    int i = 0;
    for (; i < size - 1 && from[i] != 0; ++i) to[i] = from[i];
    to[i] = 0;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// The text between `b` and its end without the blanks round it.
char* trim(char* b) {
    while (*b == ' ') ++b;
    char* e = b;
    while (*e) ++e;
    while (e > b && e[-1] == ' ') *--e = 0;
    return b;
}

bool samekey(const char* a, const char* key) {
    for (; *key; ++a, ++key)
        if (upper(*a) != upper(*key)) return false;
    return *a == 0;
}

// A title from the file name: the name without its extension.
void titlefromfile(Article& a) {
    int i = 0;
    for (; i < kTitleBytes - 1 && a.file[i] && a.file[i] != '.'; ++i) a.title[i] = a.file[i];
    a.title[i] = 0;
}

int compare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = upper(*a), y = upper(*b);
        if (x != y || x == 0) return static_cast<unsigned char>(x) - static_cast<unsigned char>(y);
    }
}

void addfile(const char* name) {
    if (articlecount == kMaxArticles) return;
    Article& a = articles[articlecount++];
    copyout(a.file, name, kFileBytes);
    titlefromfile(a);
}

}  // namespace

void contentsline(char* line) {
    char* s = line;
    while (blank(*s)) ++s;
    if (*s == 0) return;
    // A setting: a known key before the first '=', with no tab before it.
    char* eq = s;
    while (*eq && *eq != '=' && *eq != '\t') ++eq;
    if (*eq == '=') {
        *eq = 0;
        char* key = trim(s);
        char* value = trim(eq + 1);
        if (samekey(key, "name")) copyout(issuename, value, kIssueBytes);
        return;  // lang, description and unknown keys: nothing the list shows
    }
    if (articlecount == kMaxArticles) return;
    char* tab = s;
    while (*tab && *tab != '\t') ++tab;
    char* title = tab;
    if (*tab) {
        *tab = 0;
        title = tab + 1;
        char* end = title;
        while (*end && *end != '\t') ++end;
        *end = 0;  // the article's language: the viewer needs none
    }
    Article& a = articles[articlecount++];
    copyout(a.file, trim(s), kFileBytes);
    copyout(a.title, trim(title), kTitleBytes);
    if (a.title[0] == 0) titlefromfile(a);
}

void readcontents(void) {
    articlecount = 0;
    issuename[0] = 0;
    PcFile* f = pc_fopen("CONTENTS.TXT", "r");
    if (f) {
        char line[256];
        int n = 0;
        bool first = true;
        for (;;) {
            int c = pc_fgetc(f);
            if (c == '\n' || c == PC_EOF) {
                line[n] = 0;
                char* l = line;
                // A byte order mark an editor may have put in front.
                if (first && n >= 3 && (l[0] & 0xFF) == 0xEF && (l[1] & 0xFF) == 0xBB && (l[2] & 0xFF) == 0xBF) l += 3;
                first = false;
                contentsline(l);
                n = 0;
                if (c == PC_EOF) break;
            } else if (n < static_cast<int>(sizeof line) - 1) {
                line[n++] = static_cast<char>(c);  // the rest of a longer line is dropped
            }
        }
        pc_fclose(f);
        return;
    }
    PcFind find;
    for (int r = pc_findfirst("*.TXT", &find); r == 0; r = pc_findnext(&find)) addfile(find.name);
    // In name order, letters in either case alike: an insertion sort.
    for (int16_t i = 1; i < articlecount; ++i) {
        Article a = articles[i];
        int16_t j = i;
        for (; j > 0 && compare(articles[j - 1].file, a.file) > 0; --j) articles[j] = articles[j - 1];
        articles[j] = a;
    }
}
