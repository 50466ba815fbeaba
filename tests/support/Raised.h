#pragma once

// What an action raises, as text, for tests of error messages.

#include <string>

#include "platform/Error.h"

namespace testsupport {

// The text of the platform::Error that f raises, or "(nothing raised)".
template <class F>
std::string raisedText(F&& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e.what();
  }
  return "(nothing raised)";
}

}  // namespace testsupport
