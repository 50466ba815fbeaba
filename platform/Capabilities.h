#pragma once

// The screen resolution of the monitor the window opens on.

namespace platform::Capabilities {

// The monitor size in pixels. A monitor whose report is unusable (a side of 0 or less, not
// finite, above 16384 pixels, or an aspect ratio beyond 10:1 either way) reads as the size of
// the window the application requested (768x432 before any request), so that nothing divides
// by zero or builds a picture of absurd size.
double screenResolutionX();
double screenResolutionY();

// Whether a reported monitor size is usable (see above).
bool usable(double width, double height);
// Whether the monitor's own report is usable (false when the fallback is in use).
bool monitorUsable();

// Test hook: reports this monitor size instead of asking the system; setScreenResolution(0, 0)
// injects a broken monitor, clearScreenResolution() asks the system again.
void setScreenResolution(double width, double height);
void clearScreenResolution();

// Called by the window code: the requested window size, used as the fallback above.
void setFallbackSize(int width, int height);

}  // namespace platform::Capabilities
