/*
 * Ties the embedding core to the Qt event loop and forwards the public interface to it. When the
 * core has GUI work it calls the waker given to it here, which queues drainGui on the GUI thread
 * through a context object. The core and that object depend on each other's lifetime, so the order
 * of tear-down matters.
 */
#include "platform/embedding/desktop_embedding.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>

#include "platform/embedding/embedding_core.h"

Q_LOGGING_CATEGORY(lcEmbedding, "brisvale.platform.embedding", QtWarningMsg)

namespace {

void warnEmbedding(const char* text) { qCWarning(lcEmbedding) << text; }

}  // namespace

namespace platform {

DesktopEmbedding::DesktopEmbedding() : guiContext_(std::make_unique<QObject>()) {
  // The core posts its GUI jobs as one queued call on this thread's event loop.
  QObject* context = guiContext_.get();
  core_ = std::make_unique<detail::EmbeddingCore>(
      [this, context] {
        // Queued even when called on the GUI thread, so a drain never runs inside the core code
        // that asked for it.
        QMetaObject::invokeMethod(
            context, [this] { core_->drainGui(); }, Qt::QueuedConnection);
      },
      &warnEmbedding);
}

DesktopEmbedding::~DesktopEmbedding() {
  // Runs first, while waker and context still work. The waker is then emptied so that nothing
  // posts to the context once it is deleted, and the core goes last because a queued drain uses
  // it.
  core_->shutdown();
  core_->setGuiWaker({});
  guiContext_.reset();  // drops a queued drain that has not run yet
  core_.reset();
}

BrisvaleDesktopMessengerRef DesktopEmbedding::appMessenger() const { return core_->messenger(detail::End::app); }
BrisvaleDesktopMessengerRef DesktopEmbedding::platformMessenger() const {
  return core_->messenger(detail::End::platform);
}

BrisvaleDesktopPluginRegistrarRef DesktopEmbedding::registerPlugin(
    const std::string& pluginName, BrisvaleDesktopPluginRegisterFunction registerFunction) {
  BrisvaleDesktopPluginRegistrarRef registrar = core_->createRegistrar(pluginName);
  // Without a function the result is a bare registrar, the same as from createRegistrar.
  if (registerFunction != nullptr) {
    registerFunction(registrar);
  }
  return registrar;
}

BrisvaleDesktopPluginRegistrarRef DesktopEmbedding::createRegistrar(const std::string& pluginName) {
  return core_->createRegistrar(pluginName);
}

void DesktopEmbedding::setChannelThread(const std::string& channel, BrisvaleDesktopHandlerThread thread) {
  core_->setChannelThread(channel.c_str(), thread);
}

void DesktopEmbedding::setPluginSetting(const std::string& name, const std::string& value) {
  core_->setPluginSetting(name, value);
}

void DesktopEmbedding::setWindowHandle(void* window) { core_->setWindowHandle(window); }
void* DesktopEmbedding::windowHandle() const { return core_->windowHandle(); }

std::optional<intptr_t> DesktopEmbedding::dispatchWindowMessage(void* window, uint32_t message, uintptr_t wparam,
                                                                intptr_t lparam) {
  return core_->dispatch(window, message, wparam, lparam);
}

std::size_t DesktopEmbedding::windowProcDelegateCount() const { return core_->delegateCount(); }

// The destructor shuts the core down again without checking, so the core has to accept a repeated
// call.
void DesktopEmbedding::shutdown() { core_->shutdown(); }
bool DesktopEmbedding::isShutDown() const { return core_->isShutDown(); }

}  // namespace platform
