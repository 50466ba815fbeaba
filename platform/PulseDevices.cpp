#include "platform/PulseDevices.h"

#include <SDL.h>
#include <dlfcn.h>
#include <pulse/pulseaudio.h>

#include <chrono>
#include <memory>
#include <string>

namespace platform {

namespace {

struct FreeMainloop {
  void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct UnrefContext {
  void operator()(pa_context* context) const {
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
};
struct UnrefOperation {
  void operator()(pa_operation* operation) const {
    pa_operation_cancel(operation);
    pa_operation_unref(operation);
  }
};

// Whether SDL tries its PulseAudio driver: it does unless SDL_AUDIODRIVER names others only.
bool sdlTriesPulse() {
  const char* drivers = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  if (!drivers || !*drivers) return true;
  std::string list = drivers;
  for (char& c : list) c = static_cast<char>(SDL_tolower(static_cast<unsigned char>(c)));
  return list.find("pulseaudio") != std::string::npos;
}

struct Answer {
  bool given = false;
  bool withoutDevices = false;
};

void serverInfo(pa_context*, const pa_server_info* info, void* data) {
  auto* answer = static_cast<Answer*>(data);
  answer->given = true;
  answer->withoutDevices = info && (!info->default_sink_name || !info->default_source_name);
}

// The answer handed on to a caller that asked with no data of its own, which comes here in place
// of the data: a default device the server does not have is named "" (no device is called
// that), never missing.
void serverInfoWithNames(pa_context* context, const pa_server_info* info, void* asked) {
  const auto callback = reinterpret_cast<pa_server_info_cb_t>(asked);
  if (!info) {
    callback(context, nullptr, nullptr);
    return;
  }
  pa_server_info named = *info;
  if (!named.default_sink_name) named.default_sink_name = "";
  if (!named.default_source_name) named.default_source_name = "";
  callback(context, &named, nullptr);
}

}  // namespace

bool pulseServerWithoutDevices() {
  if (!sdlTriesPulse()) return false;
  const std::unique_ptr<pa_mainloop, FreeMainloop> loop(pa_mainloop_new());
  if (!loop) return false;
  const std::unique_ptr<pa_context, UnrefContext> context(
      pa_context_new(pa_mainloop_get_api(loop.get()), "quorlen"));
  if (!context || pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return false;
  }
  Answer answer;
  std::unique_ptr<pa_operation, UnrefOperation> asking;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!answer.given && std::chrono::steady_clock::now() < end) {
    const pa_context_state_t state = pa_context_get_state(context.get());
    if (!PA_CONTEXT_IS_GOOD(state)) return false;
    if (state == PA_CONTEXT_READY && !asking) {
      asking.reset(pa_context_get_server_info(context.get(), &serverInfo, &answer));
      if (!asking) return false;
    }
    // At most 50 ms at a time, so that the time limit holds.
    if (pa_mainloop_prepare(loop.get(), 50000) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
        pa_mainloop_dispatch(loop.get()) < 0) {
      return false;
    }
  }
  return answer.given && answer.withoutDevices;
}

}  // namespace platform

// SDL 2.26's PulseAudio driver asks the server for its default output and input each time one of
// its devices changes, and copies both names without looking: where the server has lost its
// last output (or input) by the time it answers, the copy ends the process with a segmentation
// fault on the driver's own thread, whatever the mixer does. A change just before the output
// goes away is enough when the driver's thread runs late, as on a busy machine. The program's
// own definition of the call comes before the client library's for SDL, which is linked to it,
// and hands SDL's answers on with the missing names as "". A caller with data of its own (as
// pulseServerWithoutDevices) gets the answer as it is, and looks for a missing name itself.
extern "C" pa_operation* pa_context_get_server_info(pa_context* context,
                                                    pa_server_info_cb_t callback, void* userdata) {
  using Call = pa_operation* (*)(pa_context*, pa_server_info_cb_t, void*);
  static const auto library =
      reinterpret_cast<Call>(dlsym(RTLD_NEXT, "pa_context_get_server_info"));
  if (!library) return nullptr;  // as when the server cannot be asked
  if (userdata || !callback) return library(context, callback, userdata);
  return library(context, &platform::serverInfoWithNames, reinterpret_cast<void*>(callback));
}
