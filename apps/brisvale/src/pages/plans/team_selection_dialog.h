#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "models/dedicated_team.h"
#include "widgets/app_dialog.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace brisvale {

// The team a team line is requested for: an existing team (id above 0) or a new team's name
// (trimmed, not empty). Exactly one is set in an answer of the dialog.
struct DedicatedTeamSelection {
  std::optional<qint64> teamId;
  std::optional<QString> teamName;
  bool operator==(const DedicatedTeamSelection&) const = default;
};

// What the dialog holds: the drop-down's choice and whether its "team name" entry is chosen.
// Pure; the dialog shows it and asks it.
class TeamSelectionForm final {
 public:
  // The drop-down's last entry, "团队名称" / "Team name": a new team.
  static constexpr qint64 kNewTeam = -1;

  explicit TeamSelectionForm(QList<DedicatedTeam> teams) : teams_(std::move(teams)) {}

  const QList<DedicatedTeam>& teams() const { return teams_; }
  // The drop-down shows when the user has teams.
  bool showsDropDown() const { return !teams_.isEmpty(); }
  // The name field shows without teams, or when "team name" is chosen.
  bool showsNameField() const { return teams_.isEmpty() || createNewTeam_; }
  // The drop-down's value: kNewTeam while "team name" is chosen, else the chosen team (none: an
  // empty field).
  std::optional<qint64> shownValue() const;

  // A drop-down change. kNewTeam chooses "team name"; any other value (none too) chooses that
  // team and returns true: the name field is to be cleared.
  bool choose(std::optional<qint64> value);
  // The answer for the typed name, or none while nothing valid is chosen (the dialog stays).
  std::optional<DedicatedTeamSelection> confirm(const QString& typedName) const;

 private:
  QList<DedicatedTeam> teams_;
  std::optional<qint64> selectedTeamId_;
  bool createNewTeam_ = false;
};

}  // namespace brisvale

Q_DECLARE_METATYPE(brisvale::DedicatedTeamSelection)

namespace brisvale {

// The dialog's box: "团队线路开通" / "Team line setup", the drop-down "选择团队" / "Select team"
// ("teamSelection.team"), the name field "团队名称" / "Team name" ("teamSelection.name"),
// "取消" / "Cancel" ("teamSelection.cancel") and "确认" / "Confirm" ("teamSelection.confirm",
// which closes the dialog with the answer, a DedicatedTeamSelection, only once it is valid).
class FormTextField;

class TeamSelectionDialog final : public AppDialogBox {
  Q_OBJECT

 public:
  TeamSelectionDialog(bool zh, QList<DedicatedTeam> teams, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(TeamSelectionDialog)

  const TeamSelectionForm& form() const { return form_; }
  // The answer a valid confirmation gave.
  const std::optional<DedicatedTeamSelection>& answer() const { return answer_; }
  QComboBox* dropDown() const { return dropDown_; }
  QLineEdit& nameField() const { return *name_; }

 private:
  void chosen(int index);
  void confirmPressed();
  void showForm();

  TeamSelectionForm form_;
  std::optional<DedicatedTeamSelection> answer_;
  QComboBox* dropDown_ = nullptr;
  FormTextField* nameRow_;
  QLineEdit* name_;
};

// Shows the dialog over the window of `context` (a tap outside closes it like "Cancel") and
// completes with the answer, or none when it was cancelled or dismissed.
QCoro::Task<std::optional<DedicatedTeamSelection>> showDedicatedTeamSelectionDialog(const QWidget* context,
                                                                                    QList<DedicatedTeam> teams);

}  // namespace brisvale
