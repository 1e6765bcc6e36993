/*
 * Asks which team a line is for, either an existing one or a new one given by name.
 * TeamSelectionForm holds the choice and decides what counts as an answer, while the dialog copies
 * user input into it and shows its state through showForm. The Confirm button and Enter in the
 * name field both end in confirmPressed, which closes the dialog only with a complete answer. The
 * coroutine at the end shows the dialog and turns its result into an optional selection.
 */
#include "pages/plans/team_selection_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/form_text_field.h"
#include "widgets/overlay_host.h"
#include "widgets/plain_label.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// The result value of the Confirm action, by which the constructor's handler tells it from Cancel
// with its empty QVariant.
const QString kConfirm = QStringLiteral("confirm");

QString pick(bool zh, const char16_t* zhText, const char16_t* enText) {
  return QString::fromUtf16(zh ? zhText : enText);
}

// The caption over a field, in the muted colour.
PlainLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new PlainLabel(text, AppTextStyle::bodySmall, parent);
  return label;
}

// The fields of the form: the drop-down with its caption (only with teams), and the name row.
QWidget* formFields(bool zh, const QList<DedicatedTeam>& teams) {
  auto* fields = new QWidget;
  auto* column = new QVBoxLayout(fields);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  if (!teams.isEmpty()) {
    const QString title = pick(zh, u"选择团队", u"Select team");
    column->addWidget(caption(title, fields));
    auto* dropDown = new QComboBox(fields);
    // The dialog's constructor looks the drop-down up by this same string, so the two have to
    // change together.
    setAutomationKey(*dropDown, u"teamSelection.team");
    dropDown->setAccessibleDescription(title);
    for (const DedicatedTeam& team : teams) dropDown->addItem(team.name, team.teamId);
    // The last entry stands for a new team. Its data shares one number space with the team ids, so
    // kNewTeam must not equal a real id.
    dropDown->addItem(pick(zh, u"团队名称", u"Team name"), TeamSelectionForm::kNewTeam);
    dropDown->setPlaceholderText(QString());
    // A combo box selects its first item on its own when items are added; this undoes that, so the
    // user has to choose a team.
    dropDown->setCurrentIndex(-1);
    dropDown->setMinimumHeight(40);
    column->addWidget(dropDown);
    column->addSpacing(6);
  }
  const QString name = pick(zh, u"团队名称", u"Team name");
  auto* nameRow = new FormTextField(name, {.enterAction = FormEnterAction::submit}, fields);
  nameRow->setObjectName(QStringLiteral("teamSelection.nameRow"));
  setAutomationKey(nameRow->input(), u"teamSelection.name");
  nameRow->input().setAccessibleDescription(name);
  nameRow->input().setMinimumHeight(40);
  column->addWidget(nameRow);
  return fields;
}

}  // namespace

std::optional<qint64> TeamSelectionForm::shownValue() const {
  if (createNewTeam_) return kNewTeam;
  return selectedTeamId_;
}

// Returns whether the typed name should be cleared. Choosing a new team keeps the text and drops
// the selected id; any other value, including none, replaces the id and makes the name obsolete.
bool TeamSelectionForm::choose(std::optional<qint64> value) {
  if (value == kNewTeam) {
    createNewTeam_ = true;
    selectedTeamId_.reset();
    return false;
  }
  createNewTeam_ = false;
  selectedTeamId_ = value;
  return true;
}

// The answer carries either an id or a name, never both. Without teams, or for a new team, the
// trimmed name counts: "  Alpha " gives "Alpha", while blanks alone give no answer. Otherwise a
// selected id above 0 is needed.
std::optional<DedicatedTeamSelection> TeamSelectionForm::confirm(const QString& typedName) const {
  if (teams_.isEmpty() || createNewTeam_) {
    const QString name = typedName.trimmed();
    if (name.isEmpty()) return std::nullopt;
    return DedicatedTeamSelection{std::nullopt, name};
  }
  if (selectedTeamId_ && *selectedTeamId_ > 0) return DedicatedTeamSelection{selectedTeamId_, std::nullopt};
  return std::nullopt;
}

TeamSelectionDialog::TeamSelectionDialog(bool zh, QList<DedicatedTeam> teams, QWidget* parent)
    : AppDialogBox(pick(zh, u"团队线路开通", u"Team line setup"), formFields(zh, teams),
                   {AppDialogAction{pick(zh, u"取消", u"Cancel"), QVariant(), "text", std::nullopt,
                                    QStringLiteral("teamSelection.cancel")},
                    AppDialogAction{pick(zh, u"确认", u"Confirm"), kConfirm, "filled", std::nullopt,
                                    QStringLiteral("teamSelection.confirm"), false}},
                   parent),
      form_(std::move(teams)) {
  setObjectName(QStringLiteral("teamSelectionDialog"));
  // Stays null when there are no teams, since formFields then makes no drop-down; later uses check
  // for that.
  dropDown_ = findChild<QComboBox*>(QStringLiteral("teamSelection.team"));
  nameRow_ = findChild<FormTextField*>(QStringLiteral("teamSelection.nameRow"));
  name_ = &nameRow_->input();
  if (dropDown_ != nullptr) {
    // The activated signal comes from user choices only, so setCurrentIndex in showForm does not
    // lead back into chosen.
    connect(dropDown_, &QComboBox::activated, this, &TeamSelectionDialog::chosen);
  }
  connect(this, &AppDialogBox::actionTriggered, this, [this](const QVariant& result) {
    if (result == kConfirm) confirmPressed();
  });
  // Enter in the name field confirms, as the button does.
  connect(nameRow_, &FormTextField::submitted, this, &TeamSelectionDialog::confirmPressed);
  setFocusProxy(dropDown_ != nullptr ? static_cast<QWidget*>(dropDown_) : name_);
  showForm();
}

void TeamSelectionDialog::chosen(int index) {
  const QVariant data = dropDown_->itemData(index);
  const std::optional<qint64> value = data.isValid() ? std::optional<qint64>(data.toLongLong()) : std::nullopt;
  if (form_.choose(value)) name_->clear();
  showForm();
}

void TeamSelectionDialog::showForm() {
  setShown(*nameRow_, form_.showsNameField());
  if (dropDown_ == nullptr) return;
  const std::optional<qint64> shown = form_.shownValue();
  // No choice gives index -1, which leaves the box blank; findData also returns -1 for a value it
  // does not hold.
  dropDown_->setCurrentIndex(shown ? dropDown_->findData(QVariant::fromValue(*shown)) : -1);
}

void TeamSelectionDialog::confirmPressed() {
  answer_ = form_.confirm(name_->text());
  // An incomplete form leaves the dialog open for the user to go on.
  if (!answer_) return;
  if (OverlayHost* host = OverlayHost::of(this)) host->close(this, QVariant::fromValue(*answer_));
}

QCoro::Task<std::optional<DedicatedTeamSelection>> showDedicatedTeamSelectionDialog(const QWidget* context,
                                                                                    QList<DedicatedTeam> teams) {
  const bool zh = isZh(*AppLocalizations::of(context));
  auto* dialog = new TeamSelectionDialog(zh, std::move(teams));
  QCoro::Task<QVariant> shown = showAppDialog(context, dialog, DialogBarrier::dismissible);
  const QVariant result = co_await std::move(shown);
  // Leaving without an answer gives a result of another type. Without this check, value() would
  // turn it into a default-constructed selection that looks like an answer.
  if (result.metaType() != QMetaType::fromType<DedicatedTeamSelection>()) co_return std::nullopt;
  std::optional<DedicatedTeamSelection> chosen = result.value<DedicatedTeamSelection>();
  co_return chosen;
}

}  // namespace brisvale
