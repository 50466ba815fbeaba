#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace platform::RegularFile {

// Files read whole are refused beyond this size: no asset of the program comes near it.
constexpr std::uintmax_t kMaxBytes = std::uintmax_t(64) << 20;
// For readers that bound what they take from a file themselves (the PNG decoder).
constexpr std::uintmax_t kAnySize = std::numeric_limits<std::uintmax_t>::max();

// Every function here opens the file without blocking and looks at what it is before reading
// a byte: a FIFO, a device, a socket or a directory (also behind a symbolic link) is refused at
// once, as is a file larger than maxBytes. On refusal `why` gets a short reason ("not a regular
// file", "larger than 64 MB", or the system's text, such as "No such file or directory").

// The whole file into `content`; false when it is refused or cannot be read.
bool read(const std::string& path, std::string& content, std::string& why,
          std::uintmax_t maxBytes = kMaxBytes);

// The file opened for reading as a stream the caller closes with fclose; null when refused.
std::FILE* open(const std::string& path, std::string& why, std::uintmax_t maxBytes = kMaxBytes);

// Whether the file could be read by the two above; for readers that take only a path (the
// sound library). The file is opened and closed again.
bool check(const std::string& path, std::string& why, std::uintmax_t maxBytes = kMaxBytes);

}  // namespace platform::RegularFile
