#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Every error the library raises carries its text; the uncaught-error path prints what().
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text) : std::runtime_error(text) {}
};

// Raised by the framework when a call gets arguments it cannot take (a bad surface size,
// a method called with the wrong number of arguments).
class ArgumentError : public Error {
 public:
  explicit ArgumentError(const std::string& text) : Error(text) {}
};

}  // namespace platform
