/*
 * Builds the ticket form, fills it from a prefill and sends it. The prefill is either passed in or
 * built by a spawned coroutine; until it is there the body shows progress and the button has no
 * action. submit() copies the fields into a request and hands it to flow_, which reports back
 * through applyState(). That method derives the look of the form from prefill_, prefillLoading_
 * and the flow's state, so it must run after a change of any of them.
 */
#include "pages/support/submit_ticket_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "pages/page_factories.h"
#include "pages/support/help_center_labels.h"
#include "pages/support/help_center_seams.h"
#include "pages/support/sign_in_gate.h"
#include "pages/support/submit_ticket_prefill.h"
#include "pages/support/submit_ticket_view.h"
#include "pages/support/support_page_parts.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/form_text_field.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/limited_text_area.h"
#include "widgets/load_state_body.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/primary_action_button.h"
#include "widgets/scroll_body.h"
#include "widgets/shown_guard.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

constexpr int kTitleLimit = 200;
constexpr int kDescriptionLimit = 4000;

// Sends the request and leaves the new ticket's id in `created`, as a void task cannot return it.
// The parameters are taken by value so that they live in the coroutine's frame during the wait. If
// the call throws, `created` is not written and stays 0.
QCoro::Task<void> createTicket(HelpCenterSeams helpCenter, CreateSupportTicketRequest request,
                               std::shared_ptr<qint64> created) {
  QCoro::Task<SupportTicketSummary> sending = helpCenter.createTicket(std::move(request));
  const SupportTicketSummary ticket = co_await sending;
  *created = ticket.id;
}

// The label of a field, as FormTextField writes it.
ElidedLabel* mutedLabel(const QString& text) {
  auto* label = new ElidedLabel(text, AppTextStyle::bodyMedium);
  label->setColour(AppThemeTokens::mutedText());
  return label;
}

ElidedLabel* mutedSmall(const QString& text) {
  auto* label = new ElidedLabel(text, AppTextStyle::bodySmall);
  label->setColour(AppThemeTokens::mutedText());
  return label;
}

}  // namespace

// Widgets made in the initializer list have no parent until the layouts in the body adopt them.
// applyState() dereferences body_ and contextCard_, which are set only in the body, so it may not
// run before both exist.
SubmitTicketPage::SubmitTicketPage(platform::ProviderContainer& container, const SubmitTicketPrefill* prefill,
                                   PackageInfoSource& package, QWidget* parent)
    : QWidget(parent),
      container_(container),
      category_(new QComboBox),
      title_(new FormTextField(QStringLiteral("标题"), {.maxUnits = kTitleLimit})),
      description_(new LimitedTextArea(QStringLiteral("问题描述"), kDescriptionLimit, 4, 8)),
      contextLines_(new ElidedLabel(QString(), AppTextStyle::bodySmall)),
      errorLabel_(new ElidedLabel(QString(), AppTextStyle::bodyMedium)),
      submitButton_(new PrimaryActionButton(QStringLiteral("提交工单"))),
      flow_({.validate = {},
             .watchShown =
                 [this] {
                   // The returned function holds its own copy of the guard, so it can be asked
                   // after a wait without going through the page.
                   const ShownGuard shown(this);
                   return std::function<bool()>([shown] { return shown.isShown(); });
                 },
             .show = [this](const AccountFormState&) { applyState(); }}) {
  setObjectName(QStringLiteral("submitTicketPage"));
  // Each item carries its category code as data: the user sees the label, while submit() sends the
  // code. The order must stay that of ticketCategories(), because applyPrefill() selects by its
  // index.
  for (const QString& code : ticketCategories()) category_->addItem(ticketCategoryLabel(code), code);
  category_->setAccessibleName(QStringLiteral("问题类型"));
  category_->setStyleSheet(
      QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                     " padding: 6px 10px; }"
                     "QComboBox:focus { border-color: %4; }")
          .arg(AppThemeTokens::card().name(QColor::HexArgb), AppThemeTokens::text().name(),
               AppThemeTokens::hairline().name(QColor::HexArgb), AppThemeTokens::accent().name()));
  setAutomationKey(*category_, u"submitTicket.category");
  setAutomationKey(title_->input(), u"submitTicket.title");
  setAutomationKey(description_->input(), u"submitTicket.description");
  setAutomationKey(*submitButton_, u"submitTicket.submit");
  errorLabel_->setColour(AppThemeTokens::error());
  errorLabel_->setObjectName(QStringLiteral("submitTicket.error"));
  contextLines_->setObjectName(QStringLiteral("submitTicket.context"));
  contextLines_->setLineHeight(1.5);

  contextCard_ = new GlassCard(support_parts::column(
      {new ElidedLabel(QStringLiteral("将自动附带以下上下文"), AppTextStyle::labelLarge), contextLines_}, 6));
  auto* categoryBox = support_parts::column({mutedLabel(QStringLiteral("问题类型")), category_}, 6);
  QWidget* form = support_parts::column(
      {new GlassCard(mutedSmall(QStringLiteral("请描述您遇到的问题。不要填写网址；工单仅您与客服可见。"))), categoryBox,
       title_, description_, contextCard_, errorLabel_, submitButton_},
      AppThemeTokens::kSectionGap);
  // applyState() sets only the progress and content modes, so the body gets no retry label or
  // action.
  body_ = new LoadStateBody(form, nullptr, QString(), {});
  auto* scroll = new ScrollBody;
  scroll->addWidget(body_);
  gate_ = new SignInGate(container,
                         {QStringLiteral("无法确认登录状态，请重新登录后再试。"),
                          QStringLiteral("登录后可向客服提交问题，我们会通过工单回复您。")},
                         scroll);
  auto* appBar = new AppBar(QStringLiteral("提交工单"));
  appBar->setBackLabel(QStringLiteral("返回"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GradientScaffold(appBar, gate_));

  if (prefill != nullptr) {
    // The page keeps its own copy, so the caller's prefill need not outlive this constructor.
    prefill_ = *prefill;
    prefillLoading_ = false;
    applyPrefill(*prefill_);
  } else {
    platform::spawn(initPrefill(package), QStringLiteral("build the ticket prefill"));
  }
  applyState();
}

QString SubmitTicketPage::errorText() const { return flow_.state().errorText.value_or(QString()); }

QCoro::Task<void> SubmitTicketPage::initPrefill(PackageInfoSource& package) {
  const ShownGuard shown(this);
  QCoro::Task<SubmitTicketPrefill> building = buildSubmitTicketPrefill(container_, package);
  SubmitTicketPrefill built = co_await building;
  // The page may be gone after the wait, so the guard is asked before any member is touched.
  if (!shown) co_return;
  prefill_ = std::move(built);
  prefillLoading_ = false;
  applyPrefill(*prefill_);
  applyState();
}

// Writes the prefill into the fields. The title is replaced whatever it holds, while a description
// with text in it stays.
void SubmitTicketPage::applyPrefill(const SubmitTicketPrefill& prefill) {
  const TicketFormFill fill = applyTicketPrefill(prefill, description_->text());
  // The position in ticketCategories() is also the item's position in the box. A code that is not
  // in the list gives -1, which leaves the box without a selection, and its current data then
  // reads as an empty string.
  category_->setCurrentIndex(static_cast<int>(ticketCategories().indexOf(fill.category)));
  title_->setText(fill.title);
  // A description that stays the same is not set again, which leaves the field untouched.
  if (fill.description != description_->text()) description_->setText(fill.description);
}

void SubmitTicketPage::submit() {
  if (!prefill_) return;
  // The request is a snapshot taken at the tap: later changes to the fields do not reach it.
  const CreateSupportTicketRequest request =
      newTicketRequest(*prefill_, title_->text(), category_->currentData().toString(), description_->text());
  const HelpCenterSeams helpCenter = container_.read(helpCenterSeamsProvider);
  // The request may end after the screen is gone: it keeps the id outside the screen.
  const auto created = std::make_shared<qint64>(0);
  AccountFormSubmission submission;
  // Captures copies only and not the page, so the request can finish without it. The id it stores
  // is read by onSuccess through the same shared pointer.
  submission.request = [helpCenter, request, created] { return createTicket(helpCenter, request, created); };
  submission.onSuccess = [this, created]() -> QCoro::Task<void> {
    if (OverlayHost* overlays = OverlayHost::of(this)) overlays->showSnackBar(QStringLiteral("工单已提交"));
    // The detail page is pushed before this one is removed, since the push still uses this page's
    // container_. The removal comes last, and nothing after it touches the page. Without a
    // navigator the form simply stays open.
    if (Navigator* navigator = Navigator::of(this)) {
      navigator->pushWithoutResult(container_.read(pageFactoriesProvider).ticketDetailPage(container_, *created));
      navigator->removeRoute(this);
    }
    co_return;
  };
  submission.errorText = helpCenterErrorText(QStringLiteral("提交失败，请稍后重试"));
  platform::spawn(flow_.submit(std::move(submission)), QStringLiteral("submit the ticket"));
}

void SubmitTicketPage::applyState() {
  body_->setMode(prefillLoading_ ? LoadBodyMode::progress : LoadBodyMode::content);
  const AccountFormState& state = flow_.state();
  category_->setEnabled(!state.busy);
  title_->setEnabled(!state.busy);
  description_->setEnabled(!state.busy);
  const QStringList lines = ticketContextLines(prefill_);
  contextLines_->setText(lines.join(u'\n'));
  setShown(*contextCard_, !lines.isEmpty());
  errorLabel_->setText(state.errorText.value_or(QString()));
  // Whether the label shows depends on an error being set, not on its text being non-empty.
  setShown(*errorLabel_, state.errorText.has_value());
  submitButton_->setLabel(state.busy ? QStringLiteral("提交中…") : QStringLiteral("提交工单"));
  // While a submission runs or the prefill is missing, the button gets an empty action, so a
  // second tap starts nothing. The usual action comes back with the next call after the flow is no
  // longer busy.
  submitButton_->setAction(state.busy || !prefill_ ? TapAction() : TapAction([this] { submit(); }));
}

}  // namespace brisvale
