#pragma once

// The text module: the registry of font files and typefaces with the current font and size,
// text drawing and measuring with the cache of rendered bitmap-font texts, and the typed-text
// input line. All state is module-level and lives for the whole process.
//
// A bitmap font has one typeface for every size: its text is rendered once per text, font and
// colour at size 1 into a cached picture, which is then drawn scaled by the current size. A
// TrueType font has one typeface per size, drawn straight from its text field every time.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Geom.h"

namespace lanthorn::util {
class Fontfile;
class Fontclass;
}  // namespace lanthorn::util

namespace lanthorn::Text {

// ---------------------------------------------------------------------------------------------
// Fonts and typefaces
// ---------------------------------------------------------------------------------------------

inline std::vector<std::shared_ptr<util::Fontfile>> fontfile;
inline std::map<std::string, int> fontfileindex;
inline std::vector<std::shared_ptr<util::Fontclass>> typeface;
inline std::map<std::string, int> typefaceindex;
// "null" while no font has been selected.
inline std::string currentfont = "null";
// A scale factor for a bitmap font, points for a TrueType font.
inline double currentsize = -1;
inline int currentindex = -1;

// Called once by the logical screen: text goes to the off-screen picture, and the input line
// takes up to 40 characters.
void init(platform::Stage* stage);
// Selects a font (loading it the first time) and a size.
void setfont(const std::string& name, double size = 1);
void changesize(double size);
void addfont(const std::string& name, double size = 1);
void addtypeface(const std::string& name, double size);
void createtypeface(const std::string& name);
std::string getfonttypename(const std::string& name);

// The key of a typeface: the name, "_" and the size as Convert::tostring writes it.
std::string typefacekey(const std::string& name, double size);
// The font file registered under a name, or the first one when the name has none. Raises an
// "ERROR: " text when no font file has been registered at all.
util::Fontfile& fontfileof(const std::string& name);
// The current typeface, or null when none is selected.
util::Fontclass* currenttypeface();

// ---------------------------------------------------------------------------------------------
// Drawing and measuring
// ---------------------------------------------------------------------------------------------

inline constexpr int LEFT = -10000;
inline constexpr int TOP = -10000;
inline constexpr int RIGHT = -20000;
inline constexpr int BOTTOM = -20000;
inline constexpr int CENTER = -15000;

// The most rendered texts the cache keeps; past it the least recently drawn one is dropped
// (and rendered again, alike, should it be drawn once more).
inline constexpr int kTextCacheLimit = 300;

inline int textalign = LEFT;
inline double textrotate = 0;
inline double textrotatexpivot = 0;
inline double textrotateypivot = 0;
inline double tempxpivot = 0;
inline double tempypivot = 0;
inline double t1 = 0;
inline double t2 = 0;
inline double t3 = 0;
inline platform::Matrix fontmatrix;
inline std::vector<platform::BitmapDataPtr> cachedtext;
inline std::map<std::string, int> cachedtextindex;
// The draw count at which each cached picture was last drawn (for dropping the oldest).
inline std::vector<uint64_t> cachedtextused;
inline uint64_t cacheclock = 0;
inline int cacheindex = 0;
inline std::string cachelabel;
inline platform::BitmapDataPtr drawto;

void display(double x, double y, const std::string& text, int colour = 0xFFFFFF);
void align(int anchor);
void rotation(double angle, int xpivot = -15000, int ypivot = -15000);
double len(const std::string& text);
double height();
double currentlen();
double currentheight();
double alignx(double x);
double aligny(double y);
double aligntextx(const std::string& text, double x);
double aligntexty(double y);
double cachealignx(double x, int n);
double cachealigny(double y, int n);
double cachealigntextx(int n, double x);
double cachealigntexty(int n, double y);
void cache_bitmap_text(const std::string& text, int colour);
void display_bitmap(double x, double y, int n, double scale);
void display_ttf(double x, double y, const std::string& text, int colour = 0xFFFFFF);
void cleartextcache();
std::string reverse(const std::string& text);
// The longest side, in pixels, of a picture of bitmap text (a cached text and the text field's
// own): the diagonal of the logical screen, the longest run of pixels it can show at once.
// Text beyond it is cut off; measuring still counts the whole text.
int picturelimit();

// ---------------------------------------------------------------------------------------------
// The typed-text input line
// ---------------------------------------------------------------------------------------------

inline int inputmaxlength = 0;
// The line as last copied by input: the oldest line Enter finished (Input::enteredlines), or
// while none waits the line being typed (Input::keybuffer).
inline std::string inputtext;
// The line getinput handed over last.
inline std::string lastentry;
// Rendered steps for which the line is still drawn; 0 means hidden.
inline int input_show = 0;
inline std::string input_text;
inline std::string input_response;
inline double input_textxp = 0;
inline double input_textyp = 0;
inline double input_responsexp = 0;
inline double input_responseyp = 0;
inline int input_textcol = 0;
inline int input_responsecol = 0;
inline int input_cursorglow = 0;
inline std::string input_font;
inline double input_textsize = 0;

// The number of objects the application has on screen. With an empty line the cursor shows
// only while this is 0. The library cannot see the application, so the application sets the
// hook (to the length of its object list); unset, it counts 0 objects.
inline std::function<int()> objectcount;

// Shows the line (the text typed until the last step) and answers true when a line finished
// by Enter waits to be taken; lines typed ahead of the steps are taken one a step, in order.
bool input(double x, double y, const std::string& prompt, int colour = 0xFFFFFF,
           int responsecolour = 0xCCCCCC);
// Hands over the oldest finished line and hides the line for this step; the line being typed
// after it stays. With no finished line waiting it hands over the text last copied and empties
// the key buffer.
std::string getinput();
void drawstringinput();
void input_checkfortext();

}  // namespace lanthorn::Text
