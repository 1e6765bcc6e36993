#pragma once

#include <qcoro/qcorotask.h>

class QWidget;

namespace platform {
class ProviderContainer;
}

namespace brisvale {

// The language sheet: "跟随系统" / "Follow system" (by the language active when it opens),
// "简体中文" and "English", a check mark on the current choice. A tap waits for the choice to be
// made and stored, then closes the sheet if it is still shown; when storing fails the new
// choice stays in effect and the sheet stays open. Dismissing the sheet changes nothing.
// Completes when the sheet has closed. `context` is a widget inside the root view.
//
// Rows are tappable rows of the kit keyed "appLanguage.system", "appLanguage.zh" and
// "appLanguage.en" (for readers choices, the current one checked); their check marks add
// ".check".
QCoro::Task<void> showAppLanguagePicker(QWidget* context, platform::ProviderContainer& container);

}  // namespace brisvale
