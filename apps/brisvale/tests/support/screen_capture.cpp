/*
 * Builds a scene once per language and takes it through the window sizes, checking each variant
 * before painting it at each pixel ratio. One harness serves all sizes of a language, so what a
 * check changes in the screen is still there at the next size. Faults are reported as non-fatal
 * failures, so the loops go on and one run can show the faults of several variants.
 */
#include "screen_capture.h"

#include <QDir>

#include <iostream>

#include <gtest/gtest.h>

#include "accessibility_tree.h"
#include "keyboard.h"
#include "screenshots.h"
#include "widgets/app_motion.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/overlay_host.h"

namespace brisvale::testing {

namespace {

// The labels whose screens say "at most N lines, cut with an ellipsis"; any other text is
// never cut (one line scales down, several lines wrap between words).
const QStringList kMayBeCut{
    QStringLiteral("planCard.title"),             // after 2 lines wide, 4 narrow
    QStringLiteral("plansHint.text"),             // the plans hint, 2 lines
    QStringLiteral("compactActionRow.subtitle"),  // 2 lines
};

// The shown labels of the window cut with an ellipsis where no rule allows it, each as
// "<name>: <text>" (its automation key or object name, else that of the nearest named parent).
QStringList wronglyElidedLabels(QWidget& window) {
  QStringList found;
  for (ElidedLabel* label : window.findChildren<ElidedLabel*>()) {
    if (!label->isVisibleTo(&window) || !label->isElided()) continue;
    // Either name can carry the exemption, so a label is let through by its automation key or by
    // its object name.
    if (kMayBeCut.contains(automationKey(*label)) || kMayBeCut.contains(label->objectName())) continue;
    QString name = automationKey(*label);
    if (name.isEmpty()) name = label->objectName();
    // Climbs only while no name is found, so the nearest named parent wins and its automation key
    // goes before its object name. A nameless label in a parent keyed "planCard" is listed as
    // "planCard > label".
    for (QWidget* up = label->parentWidget(); name.isEmpty() && up != nullptr; up = up->parentWidget()) {
      if (!automationKey(*up).isEmpty())
        name = automationKey(*up) + QStringLiteral(" > label");
      else if (!up->objectName().isEmpty())
        name = up->objectName() + QStringLiteral(" > label");
    }
    found.append(name + QStringLiteral(": ") + label->text());
  }
  return found;
}

}  // namespace

QStringList captureScreens(const QString& folder, const QString& name,
                           const std::function<ScreenshotScene(const ShotLanguage&)>& build,
                           const std::function<void(ScreenHarness&, const ShotLanguage&)>& check) {
  return captureScreens(folder, name, CaptureOptions{}, build, check);
}

QStringList captureScreens(const QString& folder, const QString& name, const CaptureOptions& capture,
                           const std::function<ScreenshotScene(const ShotLanguage&)>& build,
                           const std::function<void(ScreenHarness&, const ShotLanguage&)>& check) {
  // Held until the function returns, so building, settling and rendering all happen in still
  // motion.
  const AppMotion::ScopedStillMotion still;
  const QList<QSize> sizes = capture.sizes.isEmpty() ? screenshots::standardSizes() : capture.sizes;
  const QString root = screenshots::outputFolder();
  const QString target = root.isEmpty() ? QString() : QDir(root).filePath(folder);
  const QList<qreal> ratios = root.isEmpty() ? QList<qreal>{1.0} : screenshots::standardRatios();
  QStringList written;
  for (const QString& code : capture.languages) {
    const ShotLanguage language{code};
    ScreenHarness::Options options;
    options.platformLocale = AppLocale(code);
    // The window opens at the first size, so the first resize below keeps the layout the scene
    // started with.
    options.windowSize = sizes.first();
    ScreenHarness screen(options);
    // The harness exists before the scene is built, so `build` already runs with the theme applied
    // and the link opener replaced.
    ScreenshotScene scene = build(language);
    if (scene.beforeStart) {
      scene.beforeStart(screen);
    }
    // Only the home factory is moved out; afterStart stays in `scene` for the step below.
    screen.start(std::move(scene.home));
    if (scene.afterStart) {
      scene.afterStart(screen);
      // start() settled before afterStart ran, so the work that afterStart queued needs a turn of
      // its own before the first size is checked.
      screen.settle();
    }
    for (const QSize& size : sizes) {
      screen.resize(size);
      // Asked again after each resize, because a label that fits at 1100 wide may be cut at 420.
      for (const QString& cut : wronglyElidedLabels(screen.window())) {
        ADD_FAILURE() << "cut with an ellipsis: " << folder.toStdString() << "/" << name.toStdString() << " "
                      << code.toStdString() << " " << size.width() << ": " << cut.toStdString();
      }
      // Runs before the tree and keyboard checks, so they and the picture see the screen as
      // `check` leaves it.
      if (check) {
        check(screen, language);
      }
      const TreeReport tree = checkAccessibilityTree(screen.window());
      EXPECT_TRUE(tree.faults.isEmpty()) << name.toStdString() << " " << code.toStdString() << " " << size.width()
                                         << "x" << size.height() << ":\n"
                                         << tree.faults.join(u'\n').toStdString();
      // Inside an open dialog or sheet the focus stays there.
      QWidget* modal = screen.overlays().topModalContent();
      // The cast gives both branches the type QWidget, so the result binds as a reference without
      // a copy.
      const QStringList keys = keyboardFaults(modal != nullptr ? *modal : static_cast<QWidget&>(screen.window()));
      EXPECT_TRUE(keys.isEmpty()) << name.toStdString() << " " << code.toStdString() << " " << size.width() << "x"
                                  << size.height() << ":\n"
                                  << keys.join(u'\n').toStdString();
      std::cout << "[tree] " << folder.toStdString() << "/" << name.toStdString() << " " << code.toStdString() << " "
                << size.width() << "x" << size.height() << ": " << tree.drawnTexts << " drawn texts, " << tree.nodes
                << " nodes\n";
      // The window keeps its size here and only the pixel ratio changes, so the checks above need
      // no repeat. With a folder set, two languages, two sizes and two ratios make 8 files.
      for (const qreal dpr : ratios) {
        const QImage image = screenshots::render(screen.window(), dpr);
        EXPECT_FALSE(image.isNull());
        if (target.isEmpty()) continue;
        const QString file = screenshots::fileName(name, code, size, dpr);
        EXPECT_TRUE(screenshots::writePng(image, target, file)) << file.toStdString();
        written.append(QDir(target).filePath(file));
      }
    }
  }
  return written;
}

}  // namespace brisvale::testing
