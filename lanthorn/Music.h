#pragma once

// PLACEHOLDER until sound and music land; that issue replaces this file whole.

namespace lanthorn::Music {

void init();

}  // namespace lanthorn::Music
