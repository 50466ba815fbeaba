#pragma once

#include "lanthorn/Core.h"

namespace lanthorn {

// The root display object the application's entry class derives from; it adds nothing.
class Load : public Core {
 public:
  Load() = default;
};

}  // namespace lanthorn
