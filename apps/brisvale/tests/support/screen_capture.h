#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

#include "screen_harness.h"

namespace brisvale::testing {

// The language a scene is built in.
struct ShotLanguage {
  QString code;  // "zh" or "en"
  bool zh() const { return code == QLatin1String("zh"); }
  QString pick(const QString& zhText, const QString& enText) const { return zh() ? zhText : enText; }
};

// What a screenshot shows: the home page the root starts with and, optionally, what to do once
// it is shown (open a dialog, push a page, fill a field).
struct ScreenshotScene {
  ScreenHarness::HomeFactory home;
  std::function<void(ScreenHarness&)> afterStart;
  // Before the root starts: the container's overrides (fake sources of the screen).
  std::function<void(ScreenHarness&)> beforeStart;
};

// Which variants a capture makes: the languages the screen has (a Chinese-only screen: "zh"
// alone) and the window sizes (the standard two, or more where a width decides the layout).
struct CaptureOptions {
  QStringList languages{QStringLiteral("zh"), QStringLiteral("en")};
  QList<QSize> sizes;  // empty: screenshots::standardSizes()
};

// Builds the scene in a ScreenHarness for Chinese and for English, in still motion, lays it
// out at 1100 x 760 and at 420 x 760, and renders each at device pixel ratio 1 and 2 into
// <BRISVALE_SCREENSHOT_DIR>/<folder>/<name>-<language>-<w>x<h>@<dpr>x.png. Without that
// variable it renders at ratio 1 only and writes nothing (the scene is still built, laid out
// and painted in every size and language, so a crash or a failed check still shows).
// `check` runs on each laid-out variant (e.g. no label in rich text). Every variant also fails
// on a label cut with an ellipsis where its screen gives no such rule, and its accessibility
// tree is checked (checkAccessibilityTree). Returns the files written.
QStringList captureScreens(const QString& folder, const QString& name,
                           const std::function<ScreenshotScene(const ShotLanguage&)>& build,
                           const std::function<void(ScreenHarness&, const ShotLanguage&)>& check = {});
// The same for the languages and sizes of `options`; the window starts at the first size.
QStringList captureScreens(const QString& folder, const QString& name, const CaptureOptions& options,
                           const std::function<ScreenshotScene(const ShotLanguage&)>& build,
                           const std::function<void(ScreenHarness&, const ShotLanguage&)>& check = {});

}  // namespace brisvale::testing
