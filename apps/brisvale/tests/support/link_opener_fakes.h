#pragma once

#include <QList>
#include <QUrl>

#include <memory>
#include <stdexcept>

#include "completer.h"
#include "widgets/link_opener.h"

namespace brisvale::testing {

// A link opener that records what it was asked to open and answers as told: yes, no, a
// failure, or a wait the test resolves (hold(), then release(answer)).
class FakeLinkOpener final {
 public:
  enum class Answer { opened, refused, fails, held };

  void answer(Answer answer) { answer_ = answer; }
  // The opener to hand to openLegalUrl or install with ScopedLinkOpener.
  LinkOpener opener();
  const QList<QUrl>& opened() const { return *calls_; }
  // Completes a held call.
  void release(bool opened) { held_->complete(opened); }

 private:
  Answer answer_ = Answer::opened;
  std::shared_ptr<QList<QUrl>> calls_ = std::make_shared<QList<QUrl>>();
  std::shared_ptr<Completer<bool>> held_ = std::make_shared<Completer<bool>>();
};

// Replaces the process-wide default opener for a scope (every screen test installs one, so no
// test ever starts a browser).
class ScopedLinkOpener final {
 public:
  explicit ScopedLinkOpener(LinkOpener opener);
  ~ScopedLinkOpener();
  ScopedLinkOpener(const ScopedLinkOpener&) = delete;
  ScopedLinkOpener& operator=(const ScopedLinkOpener&) = delete;

 private:
  LinkOpener previous_;
};

}  // namespace brisvale::testing
