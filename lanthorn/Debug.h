#pragma once

// PLACEHOLDER until the debug log lands; that issue replaces this file whole.

namespace lanthorn::Debug {

inline bool showtest = false;

void showlog();

}  // namespace lanthorn::Debug
