/*
 * Puts the embedding core behind a C interface and gives it a GUI job queue built on a
 * message-only window. When the core has GUI work it calls its waker, which posts kDrainMessage;
 * the thread that made the embedding pumps the message, and queueProc finds the embedding in the
 * window's user data and calls drainGui(). Most other exports pass straight to the core. They need
 * an embedding that Create returned and Destroy has not yet freed, and Destroy alone accepts null.
 */
#include "host/win32_test_embedding.h"

#include <cstdio>
#include <memory>

#include "platform/embedding/embedding_core.h"

using platform::detail::EmbeddingCore;
using platform::detail::End;

struct BrisvaleTestEmbedding {
  HWND queueWindow = nullptr;  // message-only; its kDrainMessage runs the core's GUI jobs
  std::unique_ptr<EmbeddingCore> core;
};

namespace {

constexpr UINT kDrainMessage = WM_APP + 1;
constexpr const wchar_t* kQueueClass = L"BrisvaleTestEmbeddingQueue";

void warn(const char* text) { std::fprintf(stderr, "embedding: %s\n", text); }

LRESULT CALLBACK queueProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kDrainMessage) {
    auto* embedding = reinterpret_cast<BrisvaleTestEmbedding*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The user data is null while the window is being created, and the core is made after the
    // pointer is stored, so both are checked.
    if (embedding && embedding->core) embedding->core->drainGui();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool registerQueueClass() {
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &queueProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kQueueClass;
    return RegisterClassW(&windowClass) != 0;
  }();
  return registered;
}

}  // namespace

extern "C" {

BrisvaleTestEmbeddingRef BrisvaleTestEmbeddingCreate(void) {
  if (!registerQueueClass()) return nullptr;
  // A message-only window is invisible and gets no broadcasts, so messages meant for top-level
  // windows do not arrive here.
  HWND queue =
      CreateWindowExW(0, kQueueClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Both early returns come before the allocation, so there is nothing to free.
  if (!queue) return nullptr;
  auto* embedding = new BrisvaleTestEmbedding;
  embedding->queueWindow = queue;
  SetWindowLongPtrW(queue, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(embedding));
  // Posted messages of one thread arrive in order, so one drain message per round keeps the
  // core's order of GUI jobs.
  embedding->core = std::make_unique<EmbeddingCore>([queue] { PostMessageW(queue, kDrainMessage, 0, 0); }, &warn);
  return embedding;
}

void BrisvaleTestEmbeddingDestroy(BrisvaleTestEmbeddingRef embedding) {
  if (!embedding) return;
  // The order matters: the core shuts down while its queue window still exists, the waker is then
  // cleared so that nothing posts to a destroyed window, and the embedding is freed last because
  // queueProc reads it through the window.
  embedding->core->shutdown();
  embedding->core->setGuiWaker({});
  DestroyWindow(embedding->queueWindow);  // drops a drain message that has not arrived yet
  embedding->core.reset();
  delete embedding;
}

BrisvaleDesktopMessengerRef BrisvaleTestEmbeddingAppMessenger(BrisvaleTestEmbeddingRef embedding) {
  return embedding->core->messenger(End::app);
}

void BrisvaleTestEmbeddingSetChannelThread(BrisvaleTestEmbeddingRef embedding, const char* channel,
                                           BrisvaleDesktopHandlerThread thread) {
  embedding->core->setChannelThread(channel, thread);
}

void BrisvaleTestEmbeddingSetPluginSetting(BrisvaleTestEmbeddingRef embedding, const char* name, const char* value) {
  embedding->core->setPluginSetting(name, value);
}

void BrisvaleTestEmbeddingSetWindowHandle(BrisvaleTestEmbeddingRef embedding, HWND window) {
  embedding->core->setWindowHandle(window);
}

BrisvaleDesktopPluginRegistrarRef BrisvaleTestEmbeddingRegisterPlugin(
    BrisvaleTestEmbeddingRef embedding, const char* name, BrisvaleDesktopPluginRegisterFunction register_function) {
  BrisvaleDesktopPluginRegistrarRef registrar = embedding->core->createRegistrar(name);
  // A null function still gives a registrar, with nothing registered on it.
  if (register_function) register_function(registrar);
  return registrar;
}

bool BrisvaleTestEmbeddingDispatchWindowMessage(BrisvaleTestEmbeddingRef embedding, HWND window, UINT message,
                                                WPARAM wparam, LPARAM lparam, LRESULT* result) {
  const std::optional<intptr_t> handled = embedding->core->dispatch(window, message, wparam, lparam);
  if (handled && result) *result = *handled;
  // Whether a delegate handled the message is separate from its result: a held WM_CLOSE can give 0
  // and must still count as handled.
  return handled.has_value();
}

size_t BrisvaleTestEmbeddingWindowProcDelegateCount(BrisvaleTestEmbeddingRef embedding) {
  return embedding->core->delegateCount();
}

void BrisvaleTestEmbeddingShutdown(BrisvaleTestEmbeddingRef embedding) { embedding->core->shutdown(); }

}  // extern "C"
