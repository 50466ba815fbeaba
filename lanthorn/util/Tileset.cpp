#include "lanthorn/util/Tileset.h"

namespace lanthorn::util {

Tileset::Tileset(const std::string& name, int width, int height)
    : name(name), width(width), height(height) {}

}  // namespace lanthorn::util
