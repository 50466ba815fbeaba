#include "app/Game.h"

// --- State, helpers, the word interpreter and its commands ---

// --- The step: motion, drawing, composite, overlays ---
