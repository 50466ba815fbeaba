/*
 * Holds the process-wide arguments and random generator in one function-local static. start must
 * run first: it unbuffers the standard streams, reseeds the generator and records the arguments
 * without the program name, replacing any from an earlier call. The other functions read that
 * state or wrap calls to the system.
 */
#include "platform/Sys.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/Error.h"

namespace platform::Sys {

namespace {

struct Runtime {
  std::vector<std::string> arguments;
  std::mt19937_64 random{std::random_device{}()};
};

Runtime& runtime() {
  static Runtime r;
  return r;
}

}  // namespace

void start(int argc, char** argv) {
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  Runtime& r = runtime();
  const auto clock = std::chrono::system_clock::now().time_since_epoch().count();
  // Mixing the process id into the high bits keeps two processes started in the same clock tick
  // apart.
  r.random.seed(static_cast<uint64_t>(clock) ^ (static_cast<uint64_t>(getpid()) << 32));
  r.arguments.clear();
  for (int i = 1; i < argc; ++i) r.arguments.emplace_back(argv[i]);
}

const std::vector<std::string>& arguments() {
  return runtime().arguments;
}

bool hasArgument(const std::string& argument) {
  for (const std::string& a : runtime().arguments) {
    if (a == argument) return true;
  }
  return false;
}

double random() {
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  double value = uniform(runtime().random);
  // The distribution may round up to 1.0 on some libraries; the range is half-open.
  return value < 1.0 ? value : 0.0;
}

std::string executablePath() {
  std::error_code ec;
  // Linux resolves this link to the running executable; on any error the result is an empty
  // string.
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
}

void setCwd(const std::string& path) {
  std::error_code ec;
  std::filesystem::current_path(path, ec);
  if (ec) throw Error("Cannot change the working directory to \"" + path + "\": " + ec.message());
}

void exit(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit runs no atexit handlers or static destructors and does not flush stdio, hence the
  // flushes above.
  std::_Exit(status);
}

}  // namespace platform::Sys
