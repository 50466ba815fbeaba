#pragma once

// The framework's pointer module.
namespace platform::Mouse {

// Shows or hides the system's mouse pointer over the window.
void show();
void hide();

}  // namespace platform::Mouse
