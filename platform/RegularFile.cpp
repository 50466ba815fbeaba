#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::RegularFile {

namespace {

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

std::string sizeText(std::uintmax_t bytes) {
  if (bytes % (std::uintmax_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

// Opens the file without blocking (a FIFO with no writer would otherwise wait for one for
// ever) and keeps it only when it is a regular file of at most maxBytes. -1 when refused.
int openRegular(const std::string& path, std::uintmax_t maxBytes, std::string& why,
                std::uintmax_t& size) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    why = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    why = std::strerror(errno);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return -1;
  }
  size = std::uintmax_t(st.st_size);
  if (size > maxBytes) {
    why = "larger than " + sizeText(maxBytes);
    return -1;
  }
  // Reads of a regular file never wait; the flag only mattered for the open itself.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd.release();
}

}  // namespace

bool read(const std::string& path, std::string& content, std::string& why,
          std::uintmax_t maxBytes) {
  std::uintmax_t size = 0;
  Descriptor fd(openRegular(path, maxBytes, why, size));
  if (fd.get() < 0) return false;
  std::string data;
  data.reserve(size_t(size));
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the same bound.
    if (data.size() + size_t(n) > maxBytes) {
      why = "larger than " + sizeText(maxBytes);
      return false;
    }
    data.append(chunk, size_t(n));
  }
  content = std::move(data);
  return true;
}

std::FILE* open(const std::string& path, std::string& why, std::uintmax_t maxBytes) {
  std::uintmax_t size = 0;
  Descriptor fd(openRegular(path, maxBytes, why, size));
  if (fd.get() < 0) return nullptr;
  std::FILE* file = ::fdopen(fd.get(), "rb");
  if (!file) {
    why = std::strerror(errno);
    return nullptr;
  }
  fd.release();
  return file;
}

bool check(const std::string& path, std::string& why, std::uintmax_t maxBytes) {
  std::uintmax_t size = 0;
  Descriptor fd(openRegular(path, maxBytes, why, size));
  return fd.get() >= 0;
}

}  // namespace platform::RegularFile
