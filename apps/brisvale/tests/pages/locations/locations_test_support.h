#pragma once

// What the line picker's and the locations page's tests share: the simulator's sample lines
// with a few more (Beijing and Guang Zhou, an entry that cannot be chosen now, warnings, a
// latency that is not a number) read through the real parser, a plain node list for the basic
// picker, and a picker environment whose dialog the test answers.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "completer.h"
#include "pages/locations/line_picker_actions.h"
#include "pages/locations/line_picker_view_model.h"
#include "platform/core/json.h"
#include "services/nodes_load_result.h"

namespace brisvale::testing {

// A version-2 load of these lines.
NodesLoadResult loadOfLines(const platform::Json& lines);
// The sample lines and the extra ones.
NodesLoadResult pickerLines();
// The legacy list: "bj" (tag " domestic "), "cn-plain" (country CN, no tag), "hk" (recommended),
// "jp", "sh" (domestic, recommended), "de" (maintenance); a fallback reason when `withReason`.
NodesLoadResult basicLines(bool withReason = true);

// The entry of `nodeId` in `load`'s catalogue.
NodePickerItem pickerItem(const NodesLoadResult& load, const QString& nodeId);
NodeInfo nodeOf(const NodesLoadResult& load, const QString& nodeId);

LinePickerInput pickerInput(NodesLoadResult load, const char* selected = nullptr, bool connected = false,
                            bool operatorTabs = false);

QStringList cardKeys(const LinePickerTab& tab);
QStringList sectionKeys(const LinePickerTab& tab);
// The card of `key` in the tab; fails the test when it is not there.
const LineCardView* findCard(const LinePickerTab& tab, const QString& key);
// Every card key of every tab.
QStringList allCardKeys(const LinePickerView& view);

// The picker's environment for tests: records the choice, the log and the dialogs; each dialog
// waits for the test's answer.
class FakeLinePickerEnvironment final : public LinePickerEnvironment {
 public:
  FakeLinePickerEnvironment();

  std::shared_ptr<const AppLocalizations> language;
  bool shown = true;
  std::vector<LineWarningTexts> dialogs;
  QStringList logged;    // node ids
  QStringList finished;  // node ids
  Completer<bool> answer;

  std::shared_ptr<const AppLocalizations> l10n() const override { return language; }
  bool isShown() const override { return shown; }
  QCoro::Task<bool> confirmWarning(LineWarningTexts texts) override;
  void logSelection(const NodePickerItem& item) override { logged.append(item.attempt.nodeId); }
  void finish(const NodeInfo& node) override { finished.append(node.id); }
};

}  // namespace brisvale::testing
