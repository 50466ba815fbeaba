#pragma once

// The drawing module: the logical screen and its draw targets, vector primitives and pixels,
// colours, named images with the image transform, tile sets and animations. All state is
// module-level and lives for the whole process.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lanthorn/util/AnimationContainer.h"
#include "lanthorn/util/Tileset.h"
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Geom.h"
#include "platform/Shape.h"

namespace lanthorn::Gfx {

// ---------------------------------------------------------------------------------------------
// The logical screen and draw targets
// ---------------------------------------------------------------------------------------------

inline constexpr int LEFT = -10000;
inline constexpr int TOP = -10000;
inline constexpr int RIGHT = -20000;
inline constexpr int BOTTOM = -20000;
inline constexpr int CENTER = -15000;

// The logical screen: 216 pixels high, as wide as the monitor's aspect ratio gives.
inline int screenwidth = 0;
inline int screenheight = 0;
inline int screenwidthmid = 0;
inline int screenheightmid = 0;
// The window scale factor; the frame loop divides the pointer position by it.
inline int screenscale = 0;
// The monitor size in pixels.
inline int devicexres = 0;
inline int deviceyres = 0;
// The screen size as the application reads it when it starts.
inline int swidth = 0;
inline int sheight = 0;
// Which display mode updategraphicsmode applies.
inline bool fullscreen = false;
// The frame loop clears the draw target at the start of each rendered step.
inline bool clearscreeneachframe = false;
// The current step is a catch-up step that is not shown.
inline bool skiprender = false;
// The draw target is the backbuffer.
inline bool drawingtoscreen = false;
// True during the first start-up of the root display object.
inline bool initrun = false;

// The opaque off-screen picture of the logical screen.
inline platform::BitmapDataPtr backbuffer;
// The current draw target of every drawing operation.
inline platform::BitmapDataPtr drawto;
// The stage object that shows the backbuffer, scaled up to the monitor.
inline std::shared_ptr<platform::Bitmap> screen;
inline platform::Stage* gfxstage = nullptr;
// Index of the named image last looked up.
inline int imagenum = 0;

// Rendered steps and all steps in the current second, and the same counts for the last full
// second (-1 until the first second has passed).
inline int render_fps = 0;
inline int update_fps = 0;
inline int render_fps_max = -1;
inline int update_fps_max = -1;

// The drawing-skip test every drawing operation makes first: true when it must draw nothing.
inline bool skipdrawing() {
  return !clearscreeneachframe && skiprender && drawingtoscreen;
}

// Takes the stage (while initrun is set) and turns on clearing each frame.
void init(platform::Stage* stage);
// Makes the logical screen for the monitor: its arguments are ignored; the screen is always
// 216 pixels high, as wide as the monitor's aspect ratio gives, at scale 2, full screen.
void resizescreen(double width, double height, int scale = 1);
// Sets the sizes, makes the backbuffer (disposing the old one) and the Bitmap that shows it.
void initgfx(int width, int height, int scale);
// Puts the stage in full screen with the picture scaled by a real factor and centred, or in a
// window at the integer scale.
void updategraphicsmode();
// Fits the full-screen picture to the window's present size again, as updategraphicsmode fits
// it to the monitor: the stage's "resize" event calls it (init listens) when the screen
// changes mode. The picture keeps its size in logical pixels; in a window it does nothing, the
// stage's SHOW_ALL fitting the picture there.
void fitscreen();
void setzoom(int zoom);
// Draws into the backbuffer from now on.
void drawtoscreen();
// Fills the whole draw target with the colour, fully opaque.
void clearscreen(int colour = 0);
// The rendered steps and all steps counted in the last full second.
int fps();
int updatefps();

// ---------------------------------------------------------------------------------------------
// Vector primitives and pixels
// ---------------------------------------------------------------------------------------------

// Every shape is built as a path in the one scratch shape and drawn into drawto through the one
// scratch matrix, which is the identity again between calls. Colours are 0xRRGGBB, alpha from 0
// to 1; coordinates are real target pixels. Each operation but getpixel first makes the
// drawing-skip test.
inline std::shared_ptr<platform::Shape> tempshape = std::make_shared<platform::Shape>();
inline platform::Matrix shapematrix;
// The stroke width in pixels, kept within 1 to 255 (init sets 1); read and written through
// get_linethickness and set_linethickness.
inline double _linethickness = 0;
// The angle between hexagon corners, and the corner last computed.
inline double temprotate = 0;
inline double tx = 0;
inline double ty = 0;

void drawline(double x1, double y1, double x2, double y2, int col, double alpha = 1.0);
// Outlined box: below a line thickness of 2, four one-pixel filled boxes; from 2 up, a stroke.
// A negative width or height extends the box left or up from (x, y).
void drawbox(double x, double y, double width, double height, int col, double alpha = 1.0);
void fillbox(double x, double y, double width, double height, int col, double alpha = 1.0);
void drawcircle(double x, double y, double radius, int col, double alpha = 1.0);
void fillcircle(double x, double y, double radius, int col, double alpha = 1.0);
// Six corners around (x, y), the first at angle (radians) from the x axis.
void drawhexagon(double x, double y, double radius, double angle, int col, double alpha = 1.0);
void fillhexagon(double x, double y, double radius, double angle, int col, double alpha = 1.0);
void drawtri(double x1, double y1, double x2, double y2, double x3, double y3, int col,
             double alpha = 1.0);
void filltri(double x1, double y1, double x2, double y2, double x3, double y3, int col,
             double alpha = 1.0);
// Until noclipshapes, the shapes above (not setpixel) draw only the pixels of the draw target in
// the box of whole target pixels from (x, y), width wide and height high; each of those comes out
// as it does without the clip, every other pixel stays as it is. A box of no pixels (a width or
// height of 0 or less) lets nothing through. A new clip replaces the last.
void clipshapes(int x, int y, int width, int height);
// The shapes draw wherever they reach again.
void noclipshapes();
// Writes (alpha * 256, at most 255) << 24 plus the colour, unblended, at the truncated position.
void setpixel(double x, double y, int col, double alpha = 1.0);
// The colour at the truncated position, or Col::TRANSPARENT where the alpha byte is 0.
int getpixel(double x, double y);
double get_linethickness();
// Stores the thickness clamped to 1 to 255 (NaN stores 1) and returns what was stored.
double set_linethickness(double thickness);

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

// Colours are 0xRRGGBB integers; channels are 0 to 255; hue is in degrees, saturation and
// lightness from 0 to 1. Nothing is clamped: out-of-range channels spill into their neighbours.

// ((red << 8 | green) << 8) | blue.
int rgb(int red, int green, int blue);
int getred(int colour);
int getgreen(int colour);
int getblue(int colour);
// The colour at a hue (any real: it wraps around the circle), saturation and lightness; each
// channel is truncated. A hue, saturation or lightness that is not a number gives channels of 0.
int hsl(double hue, double saturation, double lightness);
// The hue in whole degrees (truncated); a grey gives its lightness times 360.
int gethue(int colour);
double getsaturation(int colour);
double getlightness(int colour);

// ---------------------------------------------------------------------------------------------
// Named images and the image transform
// ---------------------------------------------------------------------------------------------

// The image registry: names map to indices into an array that only grows. Registering a name
// again points it at the new entry and leaves the old picture in place.
inline std::vector<platform::BitmapDataPtr> images;
inline std::map<std::string, int> imageindex;
// The picture the asset store returned last to loadimage or loadtiles.
inline platform::BitmapDataPtr buffer;

// Scratch objects of the image and tile drawing.
inline platform::Rectangle trect;
inline platform::Point tpoint;
inline constexpr platform::Point tl{0, 0};
inline platform::ColorTransform alphact;
inline double tempxalign = 0;
inline double tempyalign = 0;
// The three distances of the alignment rule (from CENTER, LEFT and RIGHT), kept after each call.
inline double t1 = 0;
inline double t2 = 0;
inline double t3 = 0;

// The image transform: in force for every image and tile drawn until changed or reset.
inline bool transform = false;     // a rotation or scale is in force
inline bool coltransform = false;  // an alpha or colour multiplier is in force
inline double imagerotate = 0;     // degrees, clockwise on screen
inline double imagerotatexpivot = 0;
inline double imagerotateypivot = 0;
inline double imagexscale = 1;
inline double imageyscale = 1;
inline double imagescalexpivot = 0;
inline double imagescaleypivot = 0;
inline double imagealphamult = 1;
inline double imageredmult = 1;
inline double imagegreenmult = 1;
inline double imagebluemult = 1;

// Registers the picture of the asset "data/graphics/" + imagename + ".png" (a copy of it).
void loadimage(const std::string& imagename);
// Registers a blank, fully transparent image of floor(width) x floor(height) pixels.
void createimage(const std::string& imagename, double width, double height);
// Replaces the image by a nearest-neighbour copy scaled by scale; the name keeps its index.
void resizeimage(const std::string& imagename, double scale);
int imagewidth(const std::string& imagename);
int imageheight(const std::string& imagename);
// Draws the image into the draw target at coordinates or alignment codes, through the image
// transform.
void drawimage(double x, double y, const std::string& imagename);
// Copies the image-sized rectangle at (x, y) of the off-screen picture into the image.
void grabimagefromscreen(const std::string& imagename, double x, double y);
// Copies the rectangle (x, y, w, h) of imagetocopy into imagename; w = h = 0 copies a rectangle
// the size of the destination.
void grabimagefromimage(const std::string& imagename, const std::string& imagetocopy, double x,
                        double y, double w = 0, double h = 0);

void rotation(double angle, double xpivot = -15000, double ypivot = -15000);
void scale(double xscale, double yscale, double xpivot = -15000, double ypivot = -15000);
void imagealpha(double alpha);
void imagecolor(int color = 0xFFFFFF);
// Puts the whole transform back: identity values, pivots 0, both flags off.
void reset();
// Clears each flag whose values are back at identity; never sets one.
void reset_ifclear();

// The screen coordinate for the image at imagenum: a coordinate above -5000 is kept, anything
// else is read as the nearest alignment code plus an offset.
double imagealignx(double x);
double imagealigny(double y);
// The same reading for a coordinate inside the image at imagenum (pivots).
double imagealignonimagex(double x);
double imagealignonimagey(double y);

// Makes the named image the draw target (image 0 when the name is not registered).
void drawtoimage(const std::string& imagename);

// ---------------------------------------------------------------------------------------------
// Tile sets and animations
// ---------------------------------------------------------------------------------------------

// Tile sets, in registration order, and the current one (-1 for none).
inline std::vector<std::shared_ptr<util::Tileset>> tiles;
inline std::map<std::string, int> tilesetindex;
inline int currenttileset = -1;
inline std::optional<std::string> currenttilesetname;
// Animations, in definition order.
inline std::vector<std::shared_ptr<util::AnimationContainer>> animations;
inline std::map<std::string, int> animationindex;
inline int animationnum = 0;
inline std::optional<std::string> oldtileset;  // saved by drawanimation
inline int tempframe = 0;                      // the frame the last drawanimation drew

// Cuts the asset "data/graphics/" + tilesetname + ".png" into width x height tiles, row by row;
// the new tileset becomes current.
void loadtiles(const std::string& tilesetname, int width, int height);
// Makes a tileset of amount blank tiles of trunc(width) x trunc(height); it becomes current.
void createtiles(const std::string& tilesetname, double width, double height, int amount);
void changetileset(const std::string& tilesetname);
int numberoftiles();
int tilewidth();
int tileheight();
int currentframe();
// Draws a tile of the current tileset at coordinates or exact alignment codes.
void drawtile(double x, double y, int tilenumber);
// Copies tile fromtile of fromtileset over tile totile of the current tileset (same sizes only).
void copytile(int totile, const std::string& fromtileset, int fromtile);
void grabtilefromscreen(int tilenumber, double x, double y);
void grabtilefromimage(int tilenumber, const std::string& imagename, double x, double y);

// Only the exact alignment codes count for tiles; any other value is a coordinate.
double tilealignx(double x);
double tilealigny(double y);
double tilealignontilex(double x);
double tilealignontiley(double y);

void defineanimation(const std::string& animationname, const std::string& tileset, int startframe,
                     int endframe, int delayperframe);
// Advances the animation one update and draws its current frame with drawtile.
void drawanimation(double x, double y, const std::string& animationname);
void stopanimation(const std::string& animationname);

// Makes a tile of the current tileset the draw target.
void drawtotile(int tilenumber);

}  // namespace lanthorn::Gfx
