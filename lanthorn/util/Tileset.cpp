/*
 * Builds a named tileset with no tiles and default frame counters.
 */
#include "lanthorn/util/Tileset.h"

namespace lanthorn::util {

Tileset::Tileset(const std::string& tilesetName, int tileWidth, int tileHeight)
    : name(tilesetName), width(tileWidth), height(tileHeight) {}

}  // namespace lanthorn::util
