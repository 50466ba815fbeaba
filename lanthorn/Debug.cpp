#include "lanthorn/Debug.h"

// PLACEHOLDER until the debug log lands.
namespace lanthorn::Debug {

void showlog() {}

}  // namespace lanthorn::Debug
