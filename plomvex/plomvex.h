// The magazine's main program: the issue's articles in a list over its
// cover; the one the reader picks is shown by the viewer, TVIEWTM.EXE.
#pragma once
#include "platform/pc.h"

enum {
    kMaxArticles = 99,  // numbered with two digits
    kFileBytes = 64,    // an article's file name, NUL included
    kTitleBytes = 81,   // its title as the list shows it at most, NUL included
    kIssueBytes = 61,   // the issue's name
};

struct Article {
    char file[kFileBytes];
    char title[kTitleBytes];
};

// The issue, read once at the start (contents.cpp).
extern Article articles[kMaxArticles];
extern int16_t articlecount;
extern char issuename[kIssueBytes];

// Reads CONTENTS.TXT, else takes every *.TXT in name order.
void readcontents(void);
// Splits one line of CONTENTS.TXT (NUL-terminated, no line end) into the
// issue or the article table; blank lines and unknown settings change nothing.
void contentsline(char* line);

// The list screen (listscreen.cpp). The cover, the issue's name, the frame
// and the titles from `top` on, `chosen` highlighted; under a black palette.
constexpr int16_t kListRows = 18;
extern int16_t listtop;  // the first title shown
void drawlistscreen(int16_t chosen);
// Moves the highlight, scrolling the list when the new one is out of view.
void movechoice(int16_t from, int16_t to);
// The article under the pointer's hot spot, or -1.
int16_t articleat(uint16_t x, uint16_t y);
// A cover that is there but is no picture the loader can show: 0; none or a
// sound one: 1.
bool coverok(void);
