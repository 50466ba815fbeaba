/*
 * String helpers that each build a new value from their arguments, working on 8-bit characters.
 * The four substring functions share the clamping rule in substring, and the first-occurrence
 * lookups share findChar, which matches only a one-character delimiter. split reads UTF-8 only
 * when its delimiter is empty.
 */
#include "lanthorn/S.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "lanthorn/Convert.h"

namespace lanthorn::S {

namespace {

// The substring rule behind left, right, mid and letterat.
std::string substring(const std::string& text, int64_t start, int64_t count) {
  // Signed 64-bit arithmetic lets a negative start or count be added to the length without
  // wrapping.
  const int64_t length = static_cast<int64_t>(text.size());
  if (start < 0) {
    start += length;
    if (start < 0) start = 0;
  }
  if (count < 0) {
    count += length;
    // After adding the length, a count that would reach the end from start gives nothing: "hello",
    // start 4, count -1 gives count 4, and 8 is at least 5.
    if (start + count >= length) return "";
  }
  if (count <= 0 || start >= length) return "";
  // Clamped so substr never reads past the end: "hello", start 3, count 10 keeps 2 characters. A
  // negative count is taken from the whole length: "hello", start 1, count -2 becomes count 3,
  // giving "ell".
  if (start + count > length) count = length - start;
  return text.substr(size_t(start), size_t(count));
}

// The position of the first one-character piece equal to the delimiter, or npos.
size_t findChar(const std::string& text, const std::string& delimiter) {
  // Any other length, empty included, never matches, so the callers hand back the whole text.
  if (delimiter.size() != 1) return std::string::npos;
  return text.find(delimiter[0]);
}

}  // namespace

bool isinstring(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool isinstring(const char* text, const std::string& part) {
  return text != nullptr && isinstring(std::string(text), part);
}

int positioninstring(const std::string& text, const std::string& part, int start) {
  // A start past the end makes find return npos, so the result is -1 even for an empty part.
  if (start < 0) start = 0;
  const size_t at = text.find(part, size_t(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int positioninstring(const char* text, const std::string& part, int start) {
  return text == nullptr ? -1 : positioninstring(std::string(text), part, start);
}

bool isnumber(const std::string& text) {
  // The answer rests wholly on Convert::tofloat: any result other than NaN counts as a number.
  return !std::isnan(Convert::tofloat(text));
}

std::string trimspaces(const std::string& text) {
  // Blanks are stripped before tabs and never again, so " \t x" loses the blank and the tab but
  // keeps the blank before x.
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (b < e && text[e - 1] == ' ') --e;
  while (b < e && text[b] == '\t') ++b;
  while (b < e && text[e - 1] == '\t') --e;
  return text.substr(b, e - b);
}

std::string getroot(const std::string& text, const std::string& delimiter) {
  const size_t at = findChar(text, delimiter);
  return at == std::string::npos ? text : text.substr(0, at);
}

std::string getbranch(const std::string& text, const std::string& delimiter) {
  const size_t at = findChar(text, delimiter);
  return at == std::string::npos ? text : text.substr(at + 1);
}

std::string getlastbranch(const std::string& text, const std::string& delimiter) {
  if (delimiter.size() != 1) return text;
  const size_t at = text.rfind(delimiter[0]);
  return at == std::string::npos ? text : text.substr(at + 1);
}

std::string getbetweenbrackets(const std::string& text) {
  const size_t open = text.find('(');
  if (open == std::string::npos) return "";
  // The closing bracket is the last one in the text, so "f(a)(b)" gives "a)(b"; a ")" found only
  // before the first "(" gives the empty text.
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close < open) return "";
  return text.substr(open + 1, close - open - 1);
}

std::string removefromstring(const std::string& text, const std::string& delimiter) {
  if (delimiter.empty()) return text;
  std::string result = text;
  // Removing one occurrence always shortens the text, so this ends.
  for (size_t at = result.find(delimiter); at != std::string::npos; at = result.find(delimiter)) {
    // The search restarts from the front, so a join made by a removal goes too: "aabb" without
    // "ab" becomes "ab", then the empty text.
    result.erase(at, delimiter.size());
  }
  return result;
}

std::string replacechar(const std::string& text, const std::string& ch,
                        const std::string& replacement) {
  // The replacement may be empty, which deletes each match, or longer than one character.
  if (ch.size() != 1) return text;
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c == ch[0]) {
      result += replacement;
    } else {
      result += c;
    }
  }
  return result;
}

std::string reversetext(const std::string& text) {
  return std::string(text.rbegin(), text.rend());
}

std::string left(const std::string& text, int n) {
  return substring(text, 0, n);
}

std::string right(const std::string& text, int n) {
  return substring(text, static_cast<int64_t>(text.size()) - n, n);
}

std::string mid(const std::string& text, int start, int count) {
  return substring(text, start, count);
}

std::string letterat(const std::string& text, int position) {
  return substring(text, position, 1);
}

std::string lowercase(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return result;
}

std::string uppercase(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return result;
}

std::vector<std::string> split(const std::string& text, const std::string& delimiter) {
  std::vector<std::string> pieces;
  if (delimiter.empty()) {
    size_t i = 0;
    while (i < text.size()) {
      // The piece length comes from the UTF-8 lead byte; bytes from 0xF8 up and stray continuation
      // bytes form one-byte pieces.
      const auto lead = static_cast<unsigned char>(text[i]);
      size_t len = 1;
      if (lead >= 0xF0 && lead <= 0xF7) {
        len = 4;
      } else if (lead >= 0xE0) {
        len = lead <= 0xEF ? 3 : 1;
      } else if (lead >= 0xC0) {
        len = 2;
      }
      // A sequence cut short keeps only the continuation bytes that are there.
      size_t n = 1;
      while (n < len && i + n < text.size() &&
             (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) {
        ++n;
      }
      pieces.push_back(text.substr(i, n));
      i += n;
    }
    return pieces;
  }
  size_t from = 0;
  // Each search starts just past the previous delimiter, so matches never overlap: "a,,b" split by
  // "," gives "a", "" and "b".
  for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, from)) {
    pieces.push_back(text.substr(from, at - from));
    from = at + delimiter.size();
  }
  // The rest after the last delimiter is always added, so a trailing delimiter gives a final empty
  // piece and the empty text gives one empty piece.
  pieces.push_back(text.substr(from));
  return pieces;
}

}  // namespace lanthorn::S
