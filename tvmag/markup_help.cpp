/*
 * Holds the markup examples and builds the text of `tvmag help markup`: a fixed explanation, then
 * each example as written and as shown, then a line on the first example's colours.
 */
#include "tvmag/markup_help.h"

namespace tvmag {

// colours has one character per shown character: "Press " is six 5s, "Page Down" nine 3s, " to go
// on" nine 5s, 24 in all; raw mode in the other two changes no colour, so they are all 5s.
const MarkupExample kMarkupExamples[3] = {
    {"Press ^3Page Down^5 to go on", "Press Page Down to go on", "555555333333333555555555"},
    {"x^01^^002 is x squared", "x^2 is x squared", "5555555555555555"},
    {"It is 20^01\u00B0C^00 outside", "It is 20\u00B0C outside", "555555555555555555"},
};

std::string markup_help() {
    // The help is printed as UTF-8, so the degree sign is written as U+00B0 here though an article
    // holds it as byte F8h.
    std::string s =
        "The viewer's colour markup. An article is code page 437 text; two characters\n"
        "start a code, the caret ^ and the degree sign \u00B0 (byte F8h), and each takes the\n"
        "character after it. Codes draw nothing and the printout leaves them out.\n"
        "\n"
        "  ^c    colour (c + 202) mod 256 of the palette for what follows:\n"
        "          ^0 ^1 ^2 ^3 ^4  colours 250 251 252 253 254\n"
        "          ^5              colour 255, the start colour every line begins in\n"
        "          ^6 ^7 ^8 ^9     colours 0 1 2 3 (the numbers wrap at 256)\n"
        "          ^A ^a           colours 11 and 43; any other character works too\n"
        "          (^B is 12, ^^ is 40, \"^ \" is 234)\n"
        "  \u00B0c    colour c itself: the byte after the degree sign is the entry; \u00B0\u00B7 is\n"
        "        \u00B0 and byte FAh (U+00B7 in UTF-8), colour 250\n"
        "  ^01   raw mode on: what follows is drawn as written, carets and degree signs\n"
        "        too, up to ^00 (raw mode off) or the line's end (\u00B001 and \u00B000 alike)\n"
        "  ^     at a line's end: the line ends there\n"
        "\n"
        "The traps:\n"
        "  ^ swallows the next character: \"x^2\" shows \"x\", \"2 ^ 10\" shows \"2 10\",\n"
        "    a smiley \"^^\" shows nothing, and the rest of the line changes colour.\n"
        "  \u00B0 is a code, not a degree sign: \"20\u00B0C\" shows \"20\" (colour 67 from there).\n"
        "  ^01 and ^00 take a digit after them: \"^010\" is raw mode on and \"0\".\n"
        "  A literal ^ or \u00B0 is written in raw mode: ^01^^00 is one caret, ^01\u00B0^00 one\n"
        "    degree sign (\"x^01^^002\" shows \"x^2\").\n"
        "  Colour 0 is the text area's own colour on most backgrounds: ^6 is invisible.\n"
        "`tvmag colours` shows each code's colour in the issue's palette, `tvmag check`\n"
        "names every code that looks like a slip.\n"
        "\n"
        "Examples (each as written, then as the screen shows it):\n";
    // Each example takes two lines, the written form indented two blanks and its "shows" line
    // four.
    for (const MarkupExample& e : kMarkupExamples)
        s += std::string("  ") + e.written + "\n    shows \"" + e.shows + "\"\n";
    // Only the first example gets a colour explanation, and it matches that example's colours
    // string.
    s += "  In the first, \"Page Down\" is in colour 253 (^3), the rest in the start\n"
         "  colour 255 (^5 goes back to it).\n";
    return s;
}

}  // namespace tvmag
