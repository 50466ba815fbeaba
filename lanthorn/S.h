#pragma once

// String helpers. Positions and lengths count 8-bit characters; only split with an empty
// delimiter knows about multi-byte UTF-8 sequences. Every function returns a new value and
// leaves its arguments alone; none raises an error.

#include <string>
#include <vector>

namespace lanthorn::S {

// True when part occurs in text; an empty part is always found. A null text contains nothing.
bool isinstring(const std::string& text, const std::string& part);
bool isinstring(const char* text, const std::string& part);

// The first position at or after start where part begins, else -1. An empty part is found at
// start itself while start is at most the length. A null text contains nothing.
int positioninstring(const std::string& text, const std::string& part, int start = 0);
int positioninstring(const char* text, const std::string& part, int start = 0);

// True when the text reads as a real that is not NaN.
bool isnumber(const std::string& text);

// Drops leading blanks, then trailing blanks, then leading tabs, then trailing tabs.
std::string trimspaces(const std::string& text);

// The part before / after the first and after the last occurrence of a one-character
// delimiter; the whole text when there is none (a longer or empty delimiter never matches).
std::string getroot(const std::string& text, const std::string& delimiter);
std::string getbranch(const std::string& text, const std::string& delimiter);
std::string getlastbranch(const std::string& text, const std::string& delimiter);

// The text between the first "(" and the last ")" after it; empty when there is no such pair.
std::string getbetweenbrackets(const std::string& text);

// The text with every occurrence of the delimiter removed, first occurrence first, until none
// is left; an empty delimiter leaves the text as it is.
std::string removefromstring(const std::string& text, const std::string& delimiter);

// Every character equal to the one-character ch replaced by replacement.
std::string replacechar(const std::string& text, const std::string& ch = "|",
                        const std::string& replacement = "");

std::string reversetext(const std::string& text);

// Substrings: a negative start counts from the end, a negative count leaves that many
// characters off the end.
std::string left(const std::string& text, int n = 1);
std::string right(const std::string& text, int n = 1);
std::string mid(const std::string& text, int start = 0, int count = 1);
std::string letterat(const std::string& text, int position = 0);

// ASCII letters only; every other character stays.
std::string lowercase(const std::string& text);
std::string uppercase(const std::string& text);

// The pieces between the occurrences of the delimiter, empty pieces kept. An empty delimiter
// gives one piece per character, a UTF-8 sequence kept whole; the empty text then gives none.
std::vector<std::string> split(const std::string& text, const std::string& delimiter);

}  // namespace lanthorn::S
