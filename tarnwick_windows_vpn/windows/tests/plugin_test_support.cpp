/*
 * Lets tests drive the loaded plug-in without real windows or a real service. FakeWindows answers
 * the win32compat window calls from a map of handles and logs them as text, while PluginHarness
 * starts the simulator, loads the plug-in into a headless host and forwards channel calls to it.
 * Tests then compare the logged calls, the posted messages and the requests the simulator
 * received.
 */
#include "plugin_test_support.h"

#include <cstdio>
#include <cstdlib>

#include "pipe_client.h"

namespace tarnwick_windows_vpn::testing {

namespace {

// Handle 0x1001 becomes " @0x1001"; a null handle prints as " @0", since the # flag adds no prefix
// to zero.
std::string at(HWND window) {
  char text[32];
  std::snprintf(text, sizeof(text), " @%#lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)));
  return text;
}

}  // namespace

// The callbacks are plain function pointers and cannot capture, so they reach this object through
// context. It must therefore stay at its address while installed.
FakeWindows::FakeWindows() {
  Win32CompatWindowBackend backend{};
  backend.context = this;
  // Returns the earlier visibility, as ShowWindow does. An unknown handle returns before anything
  // is logged. Command 9 on a minimised window logs "show 9 @0x1001" and clears iconic; minimising
  // leaves visible true.
  backend.show_window = [](void* ctx, HWND w, int command) -> BOOL {
    auto* self = static_cast<FakeWindows*>(ctx);
    auto it = self->windows_.find(w);
    if (it == self->windows_.end()) return FALSE;
    self->calls_.push_back("show " + std::to_string(command) + at(w));
    const bool was = it->second.visible;
    it->second.iconic = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED;
    it->second.visible = command != SW_HIDE;
    return was;
  };
  backend.is_iconic = [](void* ctx, HWND w) -> BOOL {
    auto* self = static_cast<FakeWindows*>(ctx);
    auto it = self->windows_.find(w);
    return it != self->windows_.end() && it->second.iconic;
  };
  backend.is_window_visible = [](void* ctx, HWND w) -> BOOL {
    auto* self = static_cast<FakeWindows*>(ctx);
    auto it = self->windows_.find(w);
    return it != self->windows_.end() && it->second.visible;
  };
  backend.set_foreground_window = [](void* ctx, HWND w) -> BOOL {
    auto* self = static_cast<FakeWindows*>(ctx);
    self->calls_.push_back("foreground" + at(w));
    return self->windows_.count(w) ? TRUE : FALSE;
  };
  // Logged before the checks, so a refused post still shows in calls() but not in takePosted().
  backend.post_message = [](void* ctx, HWND w, UINT message, WPARAM, LPARAM) -> BOOL {
    auto* self = static_cast<FakeWindows*>(ctx);
    self->calls_.push_back("post " + std::to_string(message) + at(w));
    if (self->failPosts || !self->windows_.count(w)) return FALSE;
    self->posted_.push_back({w, message});
    return TRUE;
  };
  win32compat_set_window_backend(&backend);
}

// Clears whichever backend is installed, so two FakeWindows must not overlap in lifetime.
FakeWindows::~FakeWindows() { win32compat_set_window_backend(nullptr); }

HWND FakeWindows::add(uintptr_t id, Window state) {
  HWND window = reinterpret_cast<HWND>(id);
  windows_[window] = state;
  return window;
}

// Swapping empties the queue, so each post is handed out once; calls_ keeps its full log.
std::vector<FakeWindows::Posted> FakeWindows::takePosted() {
  std::vector<Posted> out;
  out.swap(posted_);
  return out;
}

// The pipe folder is set before the simulator starts and the plug-in loads, so both use the
// private one.
PluginHarness::PluginHarness(unsigned ioBoundMs) {
  ::setenv("BRISVALE_PIPE_DIR", (dir_.path() + "/pipes").toUtf8().constData(), 1);
  sim_ = std::make_unique<devstack::TunnelServiceSimulator>();
  std::string error;
  if (!sim_->start(&error)) loadError_ = QString::fromStdString(error);
  platform::HeadlessEmbeddingHostOptions options;
  options.pluginSettings[kPipeIoBoundSetting] = std::to_string(ioBoundMs);
  host_ = std::make_unique<platform::HeadlessEmbeddingHost>(std::move(options));
  registrar_ = host_->loadPlugin(QStringLiteral(TARNWICK_PLUGIN_LIBRARY),
                                 "TarnwickWindowsVpnPluginCApiRegisterWithRegistrar", &loadError_);
  host_->recordCalls(kWindow);
}

// Members are destroyed in reverse order of declaration, which would end sim_ before host_; the
// explicit resets turn that round.
PluginHarness::~PluginHarness() {
  host_.reset();  // the plug-in goes before the pipe's server
  sim_.reset();
}

platform::ChannelOutcome PluginHarness::ipc(const QString& method, platform::EncodableValue arguments) {
  return host_->invoke(kIpc, method, std::move(arguments));
}

platform::ChannelOutcome PluginHarness::window(const QString& method, platform::EncodableValue arguments) {
  return host_->invoke(kWindow, method, std::move(arguments));
}

std::vector<std::string> PluginHarness::requests() const {
  std::vector<std::string> out;
  for (const devstack::PipeExchange& e : sim_->exchanges()) out.push_back(e.request);
  return out;
}

bool PluginHarness::roundTrip() { return window(QStringLiteral("getSingleInstanceDiagnostics")).ok(); }

std::vector<std::string> PluginHarness::windowCalls() const {
  std::vector<std::string> out;
  for (const platform::MethodCall& call : host_->recordedCalls(kWindow)) out.push_back(call.methodName());
  return out;
}

}  // namespace tarnwick_windows_vpn::testing
