#pragma once

// The toy's whole state: the screen geometry it works in, the fire palette, the word list, the
// effect switches, counters and timers, and the ordered list of objects on screen. Typed words
// change it through process(); update() runs one step: motion, drawing, composite, overlays.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Thing.h"

class Game {
 public:
  // Sets the initial values, creates the images "screen" and "buffer", loads the twelve beeps
  // and the song, and builds the fire palette. Needs the logical screen, the draw targets and
  // the sound module to exist.
  Game();

  // --- State, helpers, the word interpreter and its commands ---

  // Plays one of the twelve beeps, picked with one random draw.
  void beep();
  // The blend of the two gradient colours at t (0 first colour, 1 second); outside 0..1 the
  // nearer colour, without touching lerpr3..lerpb3.
  int lerpcol(double t);
  // One step of the toy: motion, drawing into "screen", composite, input line and overlays.
  void update();
  std::string twodigits(int n);
  std::string threedigits(int n);
  // n with a comma between groups of three digits: the leading group unpadded, at most two
  // commas; a negative n as it is, without commas.
  std::string thousand(std::int64_t n);
  // Removes the last "gradient" or "pattern" object; z is left at its position or -1.
  void destroygradient();
  // Appends one fire particle.
  void makefireball();
  // Counts, normalises and runs one typed word; beep false for nested and automatic calls.
  void process(std::string command, bool beep = true);
  // "moving", "falling" or "none", from one random draw.
  std::string movement();
  // Appends a new blank object (or puts it in front with atend false); z is its index.
  void blankobject(bool atend = true);

  int width = 0;
  int height = 0;
  int halfwidth = 0;
  int halfheight = 0;
  std::vector<int> firepal;
  int lerpr1 = 0;
  int lerpg1 = 0;
  int lerpb1 = 0;
  int lerpr2 = 0;
  int lerpg2 = 0;
  int lerpb2 = 0;
  int lerpr3 = 0;
  int lerpg3 = 0;
  int lerpb3 = 0;
  int helpdelay = 0;
  int helpword = 0;
  std::vector<std::string> wordlist;
  std::string lastcommand = "random";
  bool showhelp = false;
  int helphide = 0;
  bool scream = false;
  double rotatespeed = 0;
  bool bleed = false;
  bool shrink = false;
  bool grow = false;
  bool disco = false;
  bool mirror = false;
  bool reflect = false;
  bool spooky = false;
  bool art = false;
  bool showhighscore = false;
  int score = 0;
  bool playmusic = false;
  bool fill = false;
  double screenrotation = 0;
  int bgcol = 0;
  int wrongguess = 0;
  int showcredits = 0;
  int glow = 0;
  int glowdir = 0;
  int decaystate = 0;
  int decay = 0;
  int temp = 0;
  int z = 0;
  bool quitdisabled = false;
  int quitdisabledmsg = 0;

  // The objects on screen, in drawing order. "reset" replaces the list with a new empty one, so
  // hold indices into it, never references or iterators, across anything that may call
  // process().
  static inline std::vector<Thing> objects;

  // How the quit words and Escape end the process (at once, with the given status). Tests
  // replace it with a recorder; after it returns, process() returns without its tail.
  static void defaultexit(int status);
  static inline std::function<void(int status)> exitprocess = defaultexit;

  // How beep() plays a sound effect by name. Tests replace it with a recorder.
  static void defaultplaysound(const std::string& name);
  static inline std::function<void(const std::string& name)> playsound = defaultplaysound;

 private:
  // The word interpreter's rows that change objects or hand words on.
  void backgroundrow(int colour);
  // Applies map to every object's col and then col2, in list order.
  void colourmap(const std::function<int(int)>& map);
  void resetrow();
  void randomrow();
  void stuffrow();
  void halverow();
  void circlerow(const std::string& kind);
  void boxrow();
  void trianglerow();
  void bandrow(double thickness);
  void hellorow();
  void scanrow();
  void noiserow();
  void gradientrow();
  void skyrow();
  void patternrow(const std::string& command);
  void moverow();
  void directionrow(double vx, double vy);
  void stoprow();
  void slowrow();
  void fastrow();
  void scalerow(double k);
  // Index of the last object of that kind, or -1.
  int lastoftype(const std::string& kind) const;
  // A colour of random hue (one draw), saturation and lightness 0.5.
  int huecolour();
  // The tail every call runs: the help line count-down and the repeat memory.
  void tail(const std::string& command);

  // floor(random × n) as a whole number, 0 to n − 1: one draw.
  static int randomwhole(double n);

  // How many calls of process() are running: 1 in the call of a typed word, more in the words
  // its row hands on.
  int processdepth = 0;

  // --- The step: motion, drawing, composite, overlays (private helpers) ---
  // The glow pulse, then every object moved, its velocities renewed, bounced, kicked and
  // wrapped round; then shrink and grow.
  void moveobjects();
  // Every object drawn into "screen": backgrounds first, burnt-out particles removed, then the
  // objects in list order.
  void drawobjects();
  // The grid of random grey cells of a "noise" object.
  void drawnoise();
  // "screen" onto the library's screen: turned, tinted, mirrored through "buffer", ghosted and
  // scan-lined.
  void composite();
  // The input line with its hand-over to process(), the idle decay, and the overlays.
  void overlays();
  // The jitter of one coordinate: -4 to 4 while screaming, else 0.
  int jitter();

  // One drawing into "screen", as drawobjects made it.
  struct ScreenCall {
    enum Kind {
      FillBox,
      DrawBox,
      FillCircle,
      DrawCircle,
      FillTri,
      DrawTri,
      FillHex,
      DrawHex,
      Text
    };
    Kind kind = FillBox;
    double v[6] = {};
    int col = 0;
    double alpha = 1;
    std::string text;
  };
  // Draws into "screen" (unless the step only keeps its drawings), and keeps the drawing while
  // the step keeps them.
  void toscreen(const ScreenCall& call);
  static void drawscreencall(const ScreenCall& call);

  // Only what a picture shows of "screen" is drawn: its middle, which the composite puts on the
  // library's screen, unless the picture is turned; nothing in a catch-up step, whose picture is
  // not shown. A step with text, the mirror effects, the ghost copy or bleed draws "screen"
  // whole, a catch-up step too (drawobjects says why).
  // What is left out shows only when "screen" is kept into the next step (bleed):
  // such a step keeps its drawings, and the next, when it does not clear "screen", draws them
  // whole first.
  std::vector<ScreenCall> screencalls;  // the drawings of the last step that kept them
  int screenbg = 0;                     // and the colour it cleared "screen" to
  bool screenpart = false;              // the last step drew "screen" in part
  bool screenskip = false;              // this step draws nothing, only keeps its drawings
};
