// The process entry: the application identity, the one window request, and the init callback
// that prepares the stage and makes the root display object.

#include <exception>
#include <filesystem>
#include <memory>

#include "app/Main.h"
#include "lanthorn/Load.h"
#include "platform/Assets.h"
#include "platform/Lib.h"
#include "platform/Sys.h"
#include "shell/StandardStreams.h"

namespace {

// The root display object. Its stage is the root container's, so that it can be reached from
// the constructor on, before the object has been added to anything.
class ApplicationMain : public lanthorn::Load {
 public:
  platform::Stage* stage() const override { return platform::Lib::current()->stage(); }
};

// Called once by the framework when the window exists.
void oninit(std::unique_ptr<ApplicationMain>& root) {
  platform::MovieClip* current = platform::Lib::current();
  platform::Stage* stage = current->stage();
  stage->align = platform::StageAlign::TOP_LEFT;
  stage->scaleMode = platform::StageScaleMode::NO_SCALE;
  current->loaderInfo = platform::LoaderInfo::create(nullptr);
  try {
    const std::filesystem::path exe = platform::Sys::executablePath();
    platform::Sys::setCwd(exe.parent_path().string());
  } catch (...) {
    // The catalogue and the assets are then looked up from where the program was started.
  }
  // The asset store reads its catalogue and, with "-livereload", watches it.
  platform::Assets::initialize(platform::Sys::hasArgument("-livereload"));
  root = std::make_unique<ApplicationMain>();
  current->addChild(root.get());
}

}  // namespace

int main(int argc, char** argv) {
  // Before any file is opened: no closed standard stream for it to take the place of, and no
  // end by SIGPIPE when the reader of standard output or error has gone.
  shell::StandardStreams::guard();
  platform::Sys::start(argc, argv);
  std::unique_ptr<ApplicationMain> root;
  try {
    Main::registerclass();
    platform::Lib::setPackage("Your name here", "quorlen", "com.joryvalcourtgames.quorlen",
                              "1.0.0");
    namespace Flags = platform::WindowFlags;
    const int flags = Flags::FULLSCREEN | Flags::RESIZABLE | Flags::HARDWARE | Flags::VSYNC |
                      Flags::ALLOW_SHADERS;
    platform::Lib::create([&root] { oninit(root); }, 768, 432, 60.0, 0x000000, flags, "Quorlen",
                          nullptr, nullptr);
  } catch (const std::exception& e) {
    platform::Lib::showErrorBox(e.what());
    return -1;
  }
  return 0;
}
