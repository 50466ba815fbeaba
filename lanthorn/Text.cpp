/*
 * Draws and measures text in the current typeface, keeps font files and typefaces in lists indexed
 * by name, and runs a one-line typed-text input. A bitmap font uses one typeface at size 1: each
 * label's text is rendered once into a cached picture, and that picture is scaled by currentsize
 * when drawn. A ttf font gets one typeface per size, and its text field is drawn directly.
 * Coordinates at or below -5000 are codes resolved against CENTER, LEFT and RIGHT, and resolve
 * leaves its distances in the shared t1, t2 and t3 that the alignment helpers read right after.
 * input records what to show, and drawstringinput draws it each step.
 */
#include "lanthorn/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "lanthorn/Convert.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Input.h"
#include "lanthorn/bitmapFont/BitmapTextField.h"
#include "lanthorn/util/Fontclass.h"
#include "lanthorn/util/Fontfile.h"
#include "platform/Error.h"

namespace lanthorn::Text {

namespace {

bool haskey(const std::map<std::string, int>& index, const std::string& key) {
  return index.find(key) != index.end();
}

// An unknown key gives position 0, the first entry, rather than an error.
int positionof(const std::map<std::string, int>& index, const std::string& key) {
  auto it = index.find(key);
  return it == index.end() ? 0 : it->second;
}

// Which code a coordinate at or below -5000 stands for; sets t1, t2 and t3.
enum class Code { kCentre, kNear, kFar };

Code resolve(double v) {
  t1 = v - CENTER;
  t2 = v - LEFT;
  t3 = v - RIGHT;
  // The nearest code wins, and an exact hit on CENTER or LEFT wins at once. A tie in distance that
  // is not an exact hit falls through to kFar.
  if (t1 == 0 || (std::abs(t1) < std::abs(t2) && std::abs(t1) < std::abs(t3))) return Code::kCentre;
  if (t2 == 0 || (std::abs(t2) < std::abs(t1) && std::abs(t2) < std::abs(t3))) return Code::kNear;
  return Code::kFar;
}

bool iscoded(double v) {
  // Written as not-greater so that NaN also counts as coded.
  return !(v > -5000);
}

// The left or top edge on the screen of something w wide (or high), for a coordinate.
double alignscreen(double v, double w, double mid, double full) {
  // Plain coordinates are only floored, and w plays no part.
  if (!iscoded(v)) return std::floor(v);
  switch (resolve(v)) {
    case Code::kCentre:
      // Example: when v resolves to the centre with t1 5, mid 320 and w 101 give 5 + floor(269.5)
      // = 274.
      return t1 + std::floor(mid - w * 0.5);
    case Code::kNear:
      return t2;
    case Code::kFar:
      break;
  }
  // With full 640, w 100 and v exactly RIGHT, the edge is 540.
  return std::floor(full - w) + t3;
}

// The offset inside something w wide (or high) that a coordinate names.
double aligninside(double v, double w) {
  // Plain offsets come back as given, not floored.
  if (!iscoded(v)) return v;
  switch (resolve(v)) {
    case Code::kCentre:
      return t1 + std::floor(w * 0.5);
    case Code::kNear:
      return t2;
    case Code::kFar:
      break;
  }
  return w + t3;
}

bitmapFont::BitmapTextField* bitmapfield() {
  util::Fontclass* tc = currenttypeface();
  // Null when no typeface is current or when it is of the other type, so every caller tests for
  // it.
  return tc && tc->type == "bitmap" ? tc->tf_bitmap.get() : nullptr;
}

platform::TextField* ttffield() {
  util::Fontclass* tc = currenttypeface();
  return tc && tc->type == "ttf" ? tc->tf_ttf.get() : nullptr;
}

// The line rule: the widest line of s at the bitmap field's size 1, and the number of lines.
struct Measure {
  int widest = -1;
  int lines = 1;
};

Measure measurelines(bitmapFont::BitmapTextField& field, const std::string& s) {
  Measure m;
  auto widthof = [&](const std::string& line) {
    return Convert::toint(field.getStringWidth(line, false));
  };
  // Each newline ends a line and adds one to the count, and the text after the last newline is
  // measured too. So "ab\n" gives 2 lines and the wider of "ab" and the empty line.
  if (s.find('\n') != std::string::npos) {
    std::string line;
    for (char c : s) {
      if (c == '\n') {
        m.lines += 1;
        m.widest = std::max(m.widest, widthof(line));
        line.clear();
      } else {
        line += c;
      }
    }
    m.widest = std::max(m.widest, widthof(line));
  } else {
    m.widest = widthof(s);
  }
  return m;
}

double cachedwidth(int n) {
  // Scaled by currentsize, the same scale display_bitmap draws with, since bitmap pictures are
  // made by the size-1 typeface.
  return cachedtext[size_t(n)]->width() * currentsize;
}
double cachedheight(int n) {
  return cachedtext[size_t(n)]->height() * currentsize;
}

// A slot for a new cached picture: a new one while the cache has room, else the slot of the
// least recently drawn text, whose picture is disposed and whose label is forgotten.
int freecacheslot() {
  // A new slot starts with use count 0; display stamps it right after filling it.
  if (int(cachedtext.size()) < kTextCacheLimit) {
    cachedtext.push_back(nullptr);
    cachedtextused.push_back(0);
    return int(cachedtext.size()) - 1;
  }
  // The first of the smallest counts is taken, so among equal counts the lowest slot is reused.
  const auto oldest = std::min_element(cachedtextused.begin(), cachedtextused.end());
  const int slot = int(oldest - cachedtextused.begin());
  for (auto it = cachedtextindex.begin(); it != cachedtextindex.end(); ++it) {
    if (it->second == slot) {
      cachedtextindex.erase(it);
      break;
    }
  }
  if (cachedtext[size_t(slot)]) cachedtext[size_t(slot)]->dispose();
  cachedtext[size_t(slot)] = nullptr;
  return slot;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fonts and typefaces
// ---------------------------------------------------------------------------------------------

void init(platform::Stage*) {
  // Drawing starts on the backbuffer, with the cursor blink at its start and inputmaxlength at 40.
  drawto = Gfx::backbuffer;
  input_cursorglow = 0;
  inputmaxlength = 40;
}

std::string typefacekey(const std::string& name, double size) {
  // Bitmap typefaces are always keyed at size 1, and ttf ones at the size they were made for.
  return name + "_" + Convert::tostring(size);
}

util::Fontfile& fontfileof(const std::string& name) {
  if (fontfile.empty()) {
    throw platform::Error("ERROR: No font has been loaded, cannot use the font \"" + name + "\".");
  }
  // Only an empty list raises an error; an unknown name falls to the first font file through
  // positionof.
  const int n = positionof(fontfileindex, name);
  return *fontfile[size_t(n)];
}

util::Fontclass* currenttypeface() {
  if (currentindex < 0 || currentindex >= int(typeface.size())) return nullptr;
  return typeface[size_t(currentindex)].get();
}

void addfont(const std::string& name, double size) {
  auto ff = std::make_shared<util::Fontfile>(name);
  fontfile.push_back(std::move(ff));
  fontfileindex[name] = int(fontfile.size()) - 1;
  // This runs before setfont changes currentfont, so the size change here selects a typeface of
  // the previous font, or none while currentfont is "null".
  changesize(size);
}

void addtypeface(const std::string& name, double size) {
  auto tc = std::make_shared<util::Fontclass>(name, size);
  typeface.push_back(std::move(tc));
  typefaceindex[typefacekey(name, size)] = int(typeface.size()) - 1;
}

void createtypeface(const std::string& name) {
  if (fontfileof(name).type == "bitmap" && !haskey(typefaceindex, typefacekey(name, 1))) {
    addtypeface(name, 1);
  }
}

void setfont(const std::string& name, double size) {
  if (!haskey(fontfileindex, name)) addfont(name, size);
  if (name != currentfont) {
    currentfont = name;
    // With size -1 no typeface is chosen here. Only changesize below can choose one, and it
    // returns at once when the size is unchanged.
    if (size != -1) {
      const std::string type = fontfileof(name).type;
      if (type == "bitmap") {
        const std::string key = typefacekey(name, 1);
        if (!haskey(typefaceindex, key)) addtypeface(name, 1);
        currentindex = positionof(typefaceindex, key);
      } else if (type == "ttf") {
        // currentsize may still be the old size when the font was already known; the changesize
        // call below then moves to the requested size.
        const std::string key = typefacekey(name, currentsize);
        if (!haskey(typefaceindex, key)) addtypeface(name, currentsize);
        currentindex = positionof(typefaceindex, key);
      }
    }
  }
  changesize(size);
}

void changesize(double size) {
  // An equal size does nothing at all, which is why setfont picks the typeface itself when only
  // the font changes.
  if (size == currentsize) return;
  currentsize = size;
  // With currentfont "null", only the size is recorded.
  if (currentfont == "null") return;
  const std::string type = fontfileof(currentfont).type;
  if (type == "bitmap") {
    const std::string key = typefacekey(currentfont, 1);
    if (!haskey(typefaceindex, key)) addtypeface(currentfont, 1);
    currentindex = positionof(typefaceindex, key);
  } else if (type == "ttf") {
    const std::string key = typefacekey(currentfont, currentsize);
    if (!haskey(typefaceindex, key)) addtypeface(currentfont, currentsize);
    currentindex = positionof(typefaceindex, key);
  }
}

std::string getfonttypename(const std::string& name) {
  return fontfileof(name).typename_;
}

// ---------------------------------------------------------------------------------------------
// Drawing and measuring
// ---------------------------------------------------------------------------------------------

void display(double x, double y, const std::string& text, int colour) {
  if (Gfx::skipdrawing()) return;
  if (text.empty()) return;
  util::Fontclass* tc = currenttypeface();
  if (!tc) return;
  if (tc->type == "bitmap") {
    // The label holds text, font and colour but not size, because the picture is made at size 1
    // and scaled on every draw.
    cachelabel = text + "_" + currentfont + Convert::tostring(colour);
    if (!haskey(cachedtextindex, cachelabel)) {
      const Measure m = measurelines(*tc->tf_bitmap, text);
      // However wide the font's glyphs or high its lines, the picture stays within what the
      // screen can show.
      const int limit = picturelimit();
      const int w = std::min(m.widest, limit);
      // Multiplied in 64 bits, so many lines of a tall font cannot overflow before the limit
      // applies.
      const int h = int(std::min<int64_t>(int64_t(m.lines) * Convert::toint(tc->height), limit));
      // A text that would make an empty picture (only line breaks, only characters the font
      // lacks) draws nothing and is not cached.
      if (w <= 0 || h <= 0) return;
      auto picture = std::make_shared<platform::BitmapData>(w, h, true, 0);
      // The slot is found before the new label is stored, so the entry that gets evicted is never
      // the new one.
      cacheindex = freecacheslot();
      cachedtextindex[cachelabel] = cacheindex;
      cachedtext[size_t(cacheindex)] = std::move(picture);
      // cache_bitmap_text draws into drawto, so drawto points at the new picture and is then set
      // to Gfx::drawto.
      drawto = cachedtext[size_t(cacheindex)];
      cache_bitmap_text(text, colour);
      drawto = Gfx::drawto;
    }
    cacheindex = cachedtextindex[cachelabel];
    // The rising clock stamp lets freecacheslot evict the least recently drawn picture.
    cachedtextused[size_t(cacheindex)] = ++cacheclock;
    display_bitmap(x, y, cacheindex, currentsize);
  } else if (tc->type == "ttf") {
    display_ttf(x, y, text, colour);
  }
}

void align(int anchor) {
  textalign = anchor;
}

void rotation(double angle, int xpivot, int ypivot) {
  textrotate = angle;
  textrotatexpivot = xpivot;
  textrotateypivot = ypivot;
}

double len(const std::string& text) {
  if (platform::TextField* tf = ttffield()) {
    tf->setText(text);
    // This leaves the text in the ttf field, where currentlen and currentheight later measure it.
    return tf->textWidth();
  }
  if (bitmapFont::BitmapTextField* bf = bitmapfield()) return measurelines(*bf, text).widest;
  return 0;
}

double currentlen() {
  if (platform::TextField* tf = ttffield()) return tf->textWidth();
  if (bitmapFont::BitmapTextField* bf = bitmapfield()) {
    // Measures whatever text the bitmap field holds at this moment.
    return measurelines(*bf, bf->text()).widest;
  }
  return 0;
}

double height() {
  if (platform::TextField* tf = ttffield()) {
    const std::string kept = tf->text();
    // A fixed sample text gives a line height that does not depend on what is shown; the field's
    // own text is put back afterwards.
    tf->setText("???");
    const double h = tf->textHeight();
    tf->setText(kept);
    return h;
  }
  if (bitmapFont::BitmapTextField* bf = bitmapfield()) {
    bf->set_text("???");
    // The result is the typeface height scaled by currentsize, and the sample text stays in the
    // bitmap field.
    return currenttypeface()->height * currentsize;
  }
  return 0;
}

double currentheight() {
  if (platform::TextField* tf = ttffield()) return tf->textHeight();
  if (bitmapFont::BitmapTextField* bf = bitmapfield()) return bf->textHeight() * currentsize;
  return 0;
}

double alignx(double x) {
  // The width is measured only for coded positions, since a plain x ignores it.
  return alignscreen(x, iscoded(x) ? currentlen() : 0, Gfx::screenwidthmid, Gfx::screenwidth);
}

double aligny(double y) {
  return alignscreen(y, iscoded(y) ? currentheight() : 0, Gfx::screenheightmid, Gfx::screenheight);
}

double aligntextx(const std::string& text, double x) {
  return aligninside(x, iscoded(x) ? len(text) : 0);
}

double aligntexty(double y) {
  return aligninside(y, iscoded(y) ? height() : 0);
}

double cachealignx(double x, int n) {
  // Cached pictures are aligned by their own scaled size, without touching any text field.
  return alignscreen(x, cachedwidth(n), Gfx::screenwidthmid, Gfx::screenwidth);
}

double cachealigny(double y, int n) {
  return alignscreen(y, cachedheight(n), Gfx::screenheightmid, Gfx::screenheight);
}

double cachealigntextx(int n, double x) {
  return aligninside(x, cachedwidth(n));
}

double cachealigntexty(int n, double y) {
  return aligninside(y, cachedheight(n));
}

void cache_bitmap_text(const std::string& text, int colour) {
  bitmapFont::BitmapTextField* field = bitmapfield();
  if (!field || !drawto) return;
  field->set_useTextColor(true);
  // Adds a full alpha byte to a 24-bit colour: 0x00FF00 becomes 0xFF00FF00.
  field->set_textColor(uint32_t(colour) + 0xFF000000u);
  field->set_text(text);
  drawto->draw(*field);
}

void display_bitmap(double x, double y, int n, double scale) {
  // The place, then the anchor inside the text, then the top edge, in this order: each leaves
  // its distances to the codes in t1, t2 and t3.
  const double place = cachealignx(x, n);
  // Subtracting the anchor offset pins the text. With textalign exactly CENTER, a picture 100 wide
  // at size 2 and a place of 300, xp is 300 - 100 = 200.
  const double xp = place - cachealigntextx(n, textalign);
  const double yp = cachealigny(y, n);
  fontmatrix.identity();
  if (scale != 1) fontmatrix.scale(scale, scale);
  if (textrotate != 0) {
    // A zero pivot leaves tempxpivot or tempypivot at the value last computed.
    if (textrotatexpivot != 0) tempxpivot = cachealigntextx(n, textrotatexpivot);
    if (textrotateypivot != 0) tempypivot = cachealigntexty(n, textrotateypivot);
    fontmatrix.translate(-tempxpivot, -tempypivot);
    // Converts degrees to radians.
    fontmatrix.rotate(textrotate * 3.1415 / 180);
    fontmatrix.translate(tempxpivot, tempypivot);
  }
  // The final place is floored to whole pixels.
  fontmatrix.translate(std::floor(xp), std::floor(yp));
  if (drawto) drawto->draw(*cachedtext[size_t(n)], &fontmatrix);
}

void display_ttf(double x, double y, const std::string& text, int colour) {
  // Tested again because this is public and can be called on its own, not only from display.
  if (Gfx::skipdrawing()) return;
  platform::TextField* tf = ttffield();
  if (!tf) return;
  tf->setTextColor(uint32_t(colour));
  // The text is set before aligning, because alignx measures the field's current text.
  tf->setText(text);
  const double place = alignx(x);
  const double xp = place - aligntextx(text, textalign);
  const double yp = aligny(y);
  fontmatrix.identity();
  // There is no scale step, since the ttf typeface was made at the current size.
  if (textrotate != 0) {
    if (textrotatexpivot != 0) tempxpivot = aligntextx(text, textrotatexpivot);
    if (textrotateypivot != 0) tempypivot = aligntexty(textrotateypivot);
    fontmatrix.translate(-tempxpivot, -tempypivot);
    fontmatrix.rotate(textrotate * 3.1415 / 180);
    fontmatrix.translate(tempxpivot, tempypivot);
  }
  fontmatrix.translate(xp, yp);
  if (drawto) drawto->draw(*tf, &fontmatrix);
  fontmatrix.identity();
}

void cleartextcache() {
  // Every picture is disposed before the lists are emptied, and the rotation, pivots and alignment
  // return to their starting values.
  cachedtextindex = {};
  for (const platform::BitmapDataPtr& picture : cachedtext) {
    if (picture) picture->dispose();
  }
  cachedtext = {};
  cachedtextused = {};
  textrotate = 0;
  textrotatexpivot = -15000;
  textalign = LEFT;
  textrotateypivot = -15000;
}

int picturelimit() {
  const double diagonal =
      std::ceil(std::hypot(double(Gfx::screenwidth), double(Gfx::screenheight)));
  // With no screen yet, the largest square a picture may be.
  return diagonal >= 1 ? int(diagonal) : bitmapFont::BitmapTextField::kMaxPictureSide;
}

std::string reverse(const std::string& text) {
  return std::string(text.rbegin(), text.rend());
}

// ---------------------------------------------------------------------------------------------
// The typed-text input line
// ---------------------------------------------------------------------------------------------

namespace {

void setfieldtext(const std::string& text) {
  if (platform::TextField* tf = ttffield()) tf->setText(text);
  // At most one of the two fields exists for the current typeface, since each is picked by type.
  if (bitmapFont::BitmapTextField* bf = bitmapfield()) bf->set_text(text);
}

double fieldtextwidth() {
  if (platform::TextField* tf = ttffield()) return tf->textWidth();
  if (bitmapFont::BitmapTextField* bf = bitmapfield()) return bf->textWidth();
  return 0;
}

}  // namespace

bool input(double x, double y, const std::string& prompt, int colour, int responsecolour) {
  // Set to 2 because drawstringinput counts it down once per call, so the line stays shown for two
  // calls after the last input.
  input_show = 2;
  input_textsize = currentsize;
  input_font = currentfont;
  // The prompt and the text typed until the last step are placed together.
  setfieldtext(prompt + inputtext);
  // Placed by the size of the prompt plus the typed text, as the field now holds it.
  input_textxp = alignx(x);
  input_textyp = aligny(y);
  setfieldtext(prompt);
  // The response starts where the prompt alone ends.
  input_responsexp = input_textxp + std::floor(fieldtextwidth());
  input_text = prompt;
  input_response = inputtext;
  input_textcol = colour;
  input_responsecol = responsecolour;
  // Read after the positions are taken, so the line placed on the next step includes this text.
  input_checkfortext();
  input_responseyp = input_textyp;
  // True once a finished line is waiting for getinput.
  return !Input::enteredlines.empty();
}

void input_checkfortext() {
  // A finished line that is waiting takes the place of the keys still being typed.
  inputtext = Input::enteredlines.empty() ? Input::keybuffer : Input::enteredlines.front();
}

std::string getinput() {
  // The oldest finished line; the line being typed after it stays in the key buffer. With no
  // finished line waiting, the text last copied is handed over and the key buffer emptied.
  if (Input::enteredlines.empty()) {
    lastentry = inputtext;
    Input::keybuffer.clear();
  } else {
    lastentry = std::move(Input::enteredlines.front());
    Input::enteredlines.pop_front();
  }
  inputtext.clear();
  // Hides the line at once rather than after the count-down.
  input_show = 0;
  return lastentry;
}

void drawstringinput() {
  if (input_show > 0) {
    // Restores the font and size given to input; they stay current afterwards.
    setfont(input_font, input_textsize);
    input_cursorglow += 1;
    // The glow runs from 0 to 95, and with the test below the cursor shows during counts 24-47 and
    // 72-95.
    if (input_cursorglow >= 96) input_cursorglow = 0;
    display(input_textxp, input_textyp, input_text, input_textcol);
    display(input_responsexp, input_responseyp, input_response, input_responsecol);
    // The length compared here is that of the prompt, input_text.
    if (int(input_text.size()) < inputmaxlength && input_cursorglow % 48 >= 24) {
      // With no objectcount function set, the count is 0 and the cursor may show.
      const int objects = objectcount ? objectcount() : 0;
      if (!input_response.empty() || objects == 0) {
        // The cursor is drawn eight pixels past the measured response.
        display(input_responsexp + len(input_response) + 8, input_responseyp, "_",
                input_responsecol);
      }
    }
  }
  input_show = std::max(0, input_show - 1);
}

}  // namespace lanthorn::Text
