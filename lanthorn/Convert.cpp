#include "lanthorn/Convert.h"

// PLACEHOLDER until the conversion module lands.
namespace lanthorn::Convert {

int toint(double value) {
  return static_cast<int>(value);
}

}  // namespace lanthorn::Convert
