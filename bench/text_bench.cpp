// The cost of text on the logical screen: a cached bitmap-font text is one matrix draw; a
// TrueType text is laid out once and drawn from its field's coverage every time; one step of
// the input line.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "lanthorn/Gfx.h"
#include "lanthorn/Input.h"
#include "lanthorn/Text.h"
#include "platform/Assets.h"
#include "tests/support/LogicalScreen.h"

namespace G = lanthorn::Gfx;
namespace T = lanthorn::Text;

namespace {

// The build's catalogue (in the folder above the executable's) with a system TrueType font
// added, written with whole paths to a temporary file.
bool setup() {
  static bool ready = false;
  if (ready) return true;
  namespace fs = std::filesystem;
  const fs::path build = fs::canonical("/proc/self/exe").parent_path().parent_path();
  std::ifstream in(build / "manifest");
  if (!in) return false;
  const fs::path copy = fs::temp_directory_path() / "quorlen-bench-manifest";
  std::ofstream out(copy);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.rfind('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    out << line.substr(0, tab + 1) << (build / line.substr(tab + 1)).string() << '\n';
  }
  out << "data/fonts/sans/sans.ttf\tFONT\t/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n";
  out.close();
  platform::Assets::initializeFrom(copy.string());
  testsupport::useLogicalScreen(384, 216);
  T::init(nullptr);
  ready = true;
  return true;
}

void BM_DisplayCachedBitmapText(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("no catalogue");
  T::setfont("default", 2);
  T::align(T::CENTER);
  for (auto _ : state) T::display(T::CENTER, T::CENTER, "the quick brown fox", 0xFFFFFF);
}
BENCHMARK(BM_DisplayCachedBitmapText);

void BM_DisplayTrueTypeText(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("no catalogue");
  T::setfont("sans", 16);
  T::align(T::CENTER);
  for (auto _ : state) T::display(T::CENTER, T::CENTER, "the quick brown fox", 0xFFFFFF);
  T::setfont("default", 2);
}
BENCHMARK(BM_DisplayTrueTypeText);

void BM_InputLineStep(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("no catalogue");
  T::setfont("default", 2);
  T::align(T::CENTER);
  lanthorn::Input::keybuffer = "hello there";
  for (auto _ : state) {
    T::input(T::CENTER, T::CENTER, "");
    T::drawstringinput();
  }
}
BENCHMARK(BM_InputLineStep);

}  // namespace
