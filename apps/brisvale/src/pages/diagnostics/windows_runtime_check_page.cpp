/*
 * Lays out the widget tree once and then drives it from a single state. A check changes state_,
 * and apply() turns that into a view and writes the view into the widgets. The first check is
 * queued by the constructor; later ones come from the two controls, whose action apply() installs
 * or takes away. The check is a coroutine that suspends while the runner works, so whatever
 * follows the await must first find out whether the page is still shown.
 */
#include "pages/diagnostics/windows_runtime_check_page.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QVBoxLayout>

#include <exception>

#include "pages/diagnostics/diagnostics_sources.h"
#include "platform/async/live_task.h"
#include "platform/async/spawn.h"
#include "platform/core/error_text.h"
#include "platform/state/provider_container.h"
#include "widgets/app_icons.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/fact_list.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/icon_button.h"
#include "widgets/primary_action_button.h"
#include "widgets/progress_indicator.h"
#include "widgets/scroll_body.h"
#include "widgets/shown_guard.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// The layout belongs to box as soon as it is constructed. With the margins at zero, spacing alone
// sets the distances inside the column.
QVBoxLayout* columnOf(QWidget* box, int spacing) {
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QString rerunLabel() { return QStringLiteral("重新检测"); }

}  // namespace

WindowsRuntimeCheckPage::WindowsRuntimeCheckPage(platform::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      refresh_(new IconButton(AppIcons::refresh, rerunLabel())),
      progress_(new ProgressIndicator),
      progressRow_(new QWidget),
      errorCard_(new GlassCard),
      errorText_(new ElidedLabel(QString(), AppTextStyle::bodyMedium)),
      summary_(new GlassCard),
      overall_(new ElidedLabel(QString(), AppTextStyle::titleLarge)),
      facts_(new FactList),
      messagesBox_(new QWidget),
      itemsCard_(new GlassCard),
      itemLines_(new ElidedLabel(QString(), AppTextStyle::bodySmall)),
      rerun_(new PrimaryActionButton(rerunLabel())) {
  setObjectName(QStringLiteral("windowsRuntimeCheckPage"));
  setAutomationKey(*refresh_, u"runtimeCheck.refresh");
  setAutomationKey(*rerun_, u"runtimeCheck.rerun");
  setAutomationKey(*progress_, u"runtimeCheck.progress");
  setAutomationKey(*errorCard_, u"runtimeCheck.error");
  setAutomationKey(*summary_, u"runtimeCheck.summary");
  setAutomationKey(*overall_, u"runtimeCheck.overall");
  setAutomationKey(*facts_, u"runtimeCheck.facts");
  setAutomationKey(*itemsCard_, u"runtimeCheck.items");

  auto* progressLayout = new QHBoxLayout(progressRow_);
  progressLayout->setContentsMargins(0, 24, 0, 24);
  progressLayout->addWidget(progress_, 0, Qt::AlignCenter);

  errorText_->setColour(AppThemeTokens::error());
  errorCard_->setChild(errorText_);

  auto* summaryBox = new QWidget;
  QVBoxLayout* summaryLayout = columnOf(summaryBox, 12);
  summaryLayout->addWidget(overall_);
  summaryLayout->addWidget(facts_);
  summary_->setChild(summaryBox);

  // The returned layout isn't stored; messageCard() reaches it again through
  // messagesBox_->layout(), so it has to be in place before the first result arrives.
  columnOf(messagesBox_, AppThemeTokens::kSectionGap);

  auto* itemsBox = new QWidget;
  QVBoxLayout* itemsLayout = columnOf(itemsBox, 8);
  itemsLayout->addWidget(new ElidedLabel(QStringLiteral("检测明细"), AppTextStyle::titleMedium));
  itemLines_->setLineHeight(1.5);
  itemsLayout->addWidget(itemLines_);
  itemsCard_->setChild(itemsBox);

  auto* body = new ScrollBody;
  body->addWidget(progressRow_);
  body->addWidget(errorCard_);
  body->addWidget(summary_);
  body->addWidget(messagesBox_);
  body->addWidget(itemsCard_);
  body->addWidget(rerun_);

  auto* appBar = new AppBar(QStringLiteral("Windows 环境自检"));
  appBar->setBackLabel(QStringLiteral("返回"));
  appBar->addAction(refresh_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GradientScaffold(appBar, body));

  // A fresh state has loading set, so this pass shows the progress row and leaves both controls
  // without an action. The user can't start a second run before the queued one begins.
  apply();
  // Right after the page is pushed (its route known to the shown guard), not awaited.
  QMetaObject::invokeMethod(
      this, [this] { platform::spawn(_runCheck(), QStringLiteral("runtime self-check")); }, Qt::QueuedConnection);
}

// One run from start to finish. It goes through apply() twice: before the await to show progress,
// and after it to show the outcome and give the controls their action back.
QCoro::Task<void> WindowsRuntimeCheckPage::_runCheck() {
  state_.loading = true;
  state_.error.reset();  // a result already shown stays in the state
  apply();
  // Lives in the coroutine frame and not in the page, so it can be asked after the await without
  // touching a member.
  const ShownGuard shown(this);
  // Held in the frame as well, since the lambda below captures it by reference and uses nothing of
  // the page.
  const WindowsRuntimeCheckRunner run = container_.read(windowsRuntimeCheckRunnerProvider);
  // A failing runner comes back as an exception_ptr in error, so the code below still runs and can
  // end the loading state.
  platform::Attempt<WindowsRuntimeCheckResult> checked = co_await platform::attempt([&] { return run(); });
  std::optional<WindowsRuntimeCheckResult> result = std::move(checked.value);
  const std::exception_ptr failure = checked.error;

  // Has to stay ahead of the first use of a member after the await.
  if (!shown) co_return;
  // On failure only the error is set. An older result stays behind it, and the view puts the error
  // first; the next run clears the error at its start.
  if (failure) {
    state_.error = platform::describeError(failure);
  } else {
    state_.result = std::move(result);
  }
  state_.loading = false;
  apply();
}

// Returns the card at index, which must not be negative, and creates the cards up to it when they
// are missing. Cards are appended to the layout and to messages_ together, so both keep the same
// order. Use the reference before the next call: a later push_back may move the vector's elements.
WindowsRuntimeCheckPage::MessageCard& WindowsRuntimeCheckPage::messageCard(int index) {
  while (static_cast<int>(messages_.size()) <= index) {
    MessageCard card{new GlassCard, new ElidedLabel(QString(), AppTextStyle::titleMedium),
                     new ElidedLabel(QString(), AppTextStyle::bodyMedium),
                     new ElidedLabel(QString(), AppTextStyle::bodySmall),
                     new ElidedLabel(QString(), AppTextStyle::bodySmall)};
    setAutomationKey(*card.card, u"runtimeCheck.message");
    card.suggestion->setColour(AppThemeTokens::mutedText());
    card.code->setColour(AppThemeTokens::mutedText());
    auto* box = new QWidget;
    QVBoxLayout* layout = columnOf(box, 6);
    for (QWidget* part : {static_cast<QWidget*>(card.title), static_cast<QWidget*>(card.description),
                          static_cast<QWidget*>(card.suggestion), static_cast<QWidget*>(card.code)}) {
      layout->addWidget(part);
    }
    card.card->setChild(box);
    messagesBox_->layout()->addWidget(card.card);
    messages_.push_back(card);
  }
  return messages_[static_cast<std::size_t>(index)];
}

// Computes the view anew and writes it out, so it can follow any change of state_. Controls and
// visibility are set in each call, the contents of the result sections only when there is a result
// to show.
void WindowsRuntimeCheckPage::apply() {
  view_ = windowsRuntimeCheckView(state_);
  // Runs can't overlap because of this choice: while a check is loading, both controls hold an
  // empty action.
  const TapAction run = view_.controlsEnabled
                            ? TapAction([this] { platform::spawn(_runCheck(), QStringLiteral("runtime self-check")); })
                            : TapAction();
  refresh_->setAction(run);
  rerun_->setAction(run);

  setShown(*progressRow_, view_.showsProgress);
  setShown(*errorCard_, view_.errorText.has_value());
  // Cleared when there is no error, so the hidden label doesn't keep an old message.
  errorText_->setText(view_.errorText.value_or(QString()));

  setShown(*summary_, view_.showsResult);
  setShown(*messagesBox_, view_.showsResult && !view_.messages.isEmpty());
  setShown(*itemsCard_, view_.showsResult);
  if (!view_.showsResult) return;

  overall_->setText(view_.overall);
  overall_->setColour(view_.overallColour);
  QList<FactList::Fact> facts;
  for (const RuntimeCheckFact& fact : view_.facts) facts.append({fact.label, fact.value});
  facts_->setFacts(facts);

  for (int i = 0; i < view_.messages.size(); ++i) {
    const RuntimeCheckMessageCard& m = view_.messages[i];
    MessageCard& card = messageCard(i);
    card.title->setText(m.title);
    card.title->setColour(m.titleColour);
    card.description->setText(m.description);
    card.suggestion->setText(m.suggestion);
    card.code->setText(m.code);
    card.card->show();
  }
  // Surplus cards are hidden and kept for reuse. After a result with five messages and then one
  // with two, cards 2 to 4 are hidden here, and show() in the loop above brings them back when
  // they are needed again.
  for (std::size_t i = static_cast<std::size_t>(view_.messages.size()); i < messages_.size(); ++i) {
    messages_[i].card->hide();
  }
  itemLines_->setText(view_.itemLines.join(u'\n'));
}

}  // namespace brisvale
