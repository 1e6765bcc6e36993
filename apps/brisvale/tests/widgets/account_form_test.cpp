/*
 * Drives the account form at three levels: the flow object alone, the form with real widgets, and
 * a form on a screen popped from a navigator. Requests stay open until the test completes or fails
 * them, so the busy state can be checked at rest. Work is spawned on a virtual scheduler and moves
 * on when runPending is called, which is why nearly every step is followed by that call before its
 * result is checked. The flow tests record published states in a vector; the widget tests read the
 * same outcome from buttons, links and the error box.
 */
#include "widgets/account_form.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "completer.h"
#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"
#include "widget_finder.h"
#include "widgets/auth_error_box.h"
#include "widgets/busy_action_slot.h"
#include "widgets/form_text_field.h"
#include "widgets/indeterminate_progress_bar.h"
#include "widgets/navigator.h"
#include "widgets/primary_action_button.h"

namespace brisvale {
namespace {

using testing::Completer;

// The completer is taken by value so the coroutine frame keeps its own copy; completing the test's
// copy resumes this one. The int result is dropped.
QCoro::Task<void> awaitAnswer(Completer<int> answer) { co_await answer.task(); }

// The pointer is a parameter, so it lives in the coroutine frame and does not depend on the lambda
// that made the call.
QCoro::Task<void> countStep(int* steps) {
  ++*steps;
  co_return;
}

// A request held open by the test, counted.
struct HeldRequest {
  Completer<int> answer;
  int calls = 0;
  // Submissions from one HeldRequest share its answer and its call count, so a count of 1 after
  // several submits proves the others never reached the request. The lambda keeps `this`, so the
  // object must stay in place until the request has ended.
  AccountFormSubmission submission(int* successSteps = nullptr) {
    AccountFormSubmission s;
    s.request = [this] {
      ++calls;
      return awaitAnswer(answer);
    };
    if (successSteps != nullptr) {
      s.onSuccess = [successSteps] { return countStep(successSteps); };
    }
    // Rethrowing is the way to reach the message inside an exception_ptr. Only types derived from
    // std::exception are turned into text; anything else would escape from here.
    s.errorText = [](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
      }
    };
    return s;
  }
};

class AccountFormFlowTest : public ::testing::Test {
 protected:
  // The seams capture `this` and read the members at call time, so a test can flip `valid` or
  // `shown` between steps. Those members are declared below and not yet initialised while flow is
  // built, so the seams must not be called from its constructor.
  AccountFormFlow flow{AccountFormFlow::Seams{[this] { return valid; },
                                              [this] { return std::function<bool()>([this] { return shown; }); },
                                              [this](const AccountFormState& s) { states.push_back(s); }}};
  platform::VirtualScheduler scheduler;
  // Declared after the scheduler it refers to, so it is destroyed first.
  platform::ScopedScheduler useScheduler{scheduler};
  bool valid = true;
  bool shown = true;
  std::vector<AccountFormState> states;
};

// Submits three times with one held request: refused by validation (0 calls), accepted (1 call),
// then ignored while busy (still 1 call).
TEST_F(AccountFormFlowTest, ValidatesFirstIsBusyInOneChangeIgnoresResubmitsAndRunsTheSuccessStep) {
  HeldRequest held;
  int successSteps = 0;
  valid = false;
  platform::spawn(flow.submit(held.submission(&successSteps)));
  scheduler.runPending();
  EXPECT_EQ(held.calls, 0);
  EXPECT_TRUE(states.empty());

  valid = true;
  platform::spawn(flow.submit(held.submission(&successSteps)));
  scheduler.runPending();
  // The refused submit published nothing, so this single entry is the whole change to busy.
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states.back(), (AccountFormState{true, std::nullopt}));
  // Enter, a second click, a queued retry: no second request while busy.
  platform::spawn(flow.submit(held.submission(&successSteps)));
  scheduler.runPending();
  EXPECT_EQ(held.calls, 1);
  EXPECT_EQ(successSteps, 0);

  held.answer.complete(1);
  scheduler.runPending();
  EXPECT_EQ(successSteps, 1);
  EXPECT_EQ(states.back(), (AccountFormState{false, std::nullopt}));
  EXPECT_FALSE(flow.isBusy());
}

TEST_F(AccountFormFlowTest, AFailureShowsItsTextUntilTheNextSubmitClearsItWithTheBusyFlag) {
  HeldRequest first;
  int successSteps = 0;
  platform::spawn(flow.submit(first.submission(&successSteps)));
  scheduler.runPending();
  first.answer.fail(std::runtime_error("账号或密码不正确。"));
  scheduler.runPending();
  EXPECT_EQ(successSteps, 0);
  EXPECT_EQ(flow.state(), (AccountFormState{false, QStringLiteral("账号或密码不正确。")}));

  // A submit that fails validation leaves the error where it is.
  valid = false;
  HeldRequest second;
  platform::spawn(flow.submit(second.submission()));
  scheduler.runPending();
  EXPECT_EQ(flow.state().errorText, QStringLiteral("账号或密码不正确。"));

  valid = true;
  // The flow now holds {false, text}. Going to {true, none} must add exactly one state; clearing
  // the error and setting busy separately would add two.
  const std::size_t before = states.size();
  platform::spawn(flow.submit(second.submission()));
  scheduler.runPending();
  ASSERT_EQ(states.size(), before + 1);
  EXPECT_EQ(states.back(), (AccountFormState{true, std::nullopt}));
  // Ends the open request while `second`, which its submission points to, still exists.
  second.answer.complete(1);
  scheduler.runPending();
}

TEST_F(AccountFormFlowTest, AnotherActivitySetsTheErrorTextAndKeepsTheBusyFlag) {
  HeldRequest held;
  platform::spawn(flow.submit(held.submission()));
  scheduler.runPending();
  flow.setErrorText(QStringLiteral("发送太频繁，请稍后再试"));  // a resend failing meanwhile
  EXPECT_EQ(states.back(), (AccountFormState{true, QStringLiteral("发送太频繁，请稍后再试")}));
  // Success drops the busy flag but keeps a text that was set during the wait, so the result is
  // {false, text} and not an empty state.
  held.answer.complete(1);
  scheduler.runPending();
  EXPECT_EQ(flow.state(), (AccountFormState{false, QStringLiteral("发送太频繁，请稍后再试")}));
  flow.setErrorText(std::nullopt);
  EXPECT_EQ(flow.state(), (AccountFormState{false, std::nullopt}));
}

TEST_F(AccountFormFlowTest, AfterTheWaitAFormNoLongerShownOrGoneIsLeftAlone) {
  HeldRequest held;
  int successSteps = 0;
  platform::spawn(flow.submit(held.submission(&successSteps)));
  scheduler.runPending();
  // Flipped after the request has started, so only a check made once the wait is over can notice
  // it.
  shown = false;
  held.answer.complete(1);
  scheduler.runPending();
  EXPECT_EQ(successSteps, 0);
  EXPECT_TRUE(flow.isBusy());  // nothing touched the closed form
  EXPECT_EQ(states.size(), 1u);

  // The flow object itself gone while its request runs.
  auto owned = std::make_unique<AccountFormFlow>(AccountFormFlow::Seams{});
  HeldRequest orphan;
  platform::spawn(owned->submit(orphan.submission(&successSteps)));
  scheduler.runPending();
  // The flow must go before the answer arrives. The resumed submit then runs without its owner, so
  // it may not touch the flow's members.
  owned.reset();
  orphan.answer.fail(std::runtime_error("late"));
  scheduler.runPending();
  EXPECT_EQ(successSteps, 0);
}

TEST(AccountFormViewTest, BusyHidesTheButtonAndDisablesTheLinksAndTheErrorBoxFollowsTheText) {
  // The view columns are button visible, links enabled and error text. Busy turns off the first
  // two together, while an error alone leaves both on.
  struct Row {
    AccountFormState state;
    AccountFormView view;
  };
  const QString error = QStringLiteral("网络请求失败");
  const Row rows[] = {
      {{false, std::nullopt}, {true, true, std::nullopt}},
      {{true, std::nullopt}, {false, false, std::nullopt}},
      {{false, error}, {true, true, error}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(accountFormView(row.state), row.view) << row.state.busy;
  }
}

// A small form as an account screen builds it.
class AccountFormWidgetTest : public ::testing::Test {
 protected:
  AccountFormWidgetTest() {
    auto* layout = new QVBoxLayout(&screen);
    email = new FormTextField(QStringLiteral("邮箱"), {false, FormTextField::EnterAction::next}, &screen);
    // Trimming makes a field of blanks count as empty.
    email->setValidator([](const QString& t) -> std::optional<QString> {
      return t.trimmed().isEmpty() ? std::optional(QStringLiteral("请输入邮箱")) : std::nullopt;
    });
    password = new FormTextField(QStringLiteral("密码"), {true, FormTextField::EnterAction::submit}, &screen);
    // Counts UTF-16 units without trimming: "short" has 5 and is refused, while eight spaces are
    // accepted.
    password->setValidator([](const QString& t) -> std::optional<QString> {
      return t.size() < 8 ? std::optional(QStringLiteral("密码至少 8 位")) : std::nullopt;
    });
    link = new QPushButton(QStringLiteral("忘记密码？"), &screen);
    errorBox = new AuthErrorBox(
        QString(), [this] { ++retries; }, &screen);
    slot = new BusyActionSlot(new PrimaryActionButton(QStringLiteral("登录"), [] {}), &screen);
    // The list type is spelled out because the pointers have different types and could not be
    // deduced as one.
    for (QWidget* w : std::initializer_list<QWidget*>{email, password, link, errorBox, slot}) layout->addWidget(w);
    form = new AccountForm(screen);
    form->addField(*email);
    form->addField(*password);
    form->addLink(*link);
    form->setErrorBox(*errorBox);
    form->setMainAction(*slot);
    screen.resize(400, 500);
    // isVisible is true only when the ancestors are shown too, so the visibility checks depend on
    // this.
    screen.show();
  }

  platform::VirtualScheduler scheduler;
  platform::ScopedScheduler useScheduler{scheduler};
  // Owns the widgets created with it as parent; the raw pointers below only refer to them. Being
  // declared after the schedulers, it is destroyed while they still exist.
  QWidget screen;
  FormTextField* email;
  FormTextField* password;
  QPushButton* link;
  AuthErrorBox* errorBox;
  BusyActionSlot* slot;
  AccountForm* form;
  int retries = 0;
};

TEST_F(AccountFormWidgetTest, EveryMessageShowsOnSubmitOnlyAndTheBusyStateSwapsTheButtonForTheBar) {
  EXPECT_FALSE(errorBox->isVisible());
  password->setText(QStringLiteral("short"));
  EXPECT_EQ(email->errorText(), std::nullopt);  // nothing while typing
  HeldRequest held;
  // Both fields are invalid here and both messages are expected, so validation may not stop at the
  // first failure.
  form->start(held.submission(), QStringLiteral("test"));
  scheduler.runPending();
  EXPECT_EQ(held.calls, 0);
  EXPECT_EQ(email->errorText(), QStringLiteral("请输入邮箱"));
  EXPECT_EQ(password->errorText(), QStringLiteral("密码至少 8 位"));
  EXPECT_TRUE(testing::visibleTexts(screen).contains(QStringLiteral("请输入邮箱")));

  email->setText(QStringLiteral("a@b.example"));
  password->setText(QStringLiteral("        "));  // eight blanks pass
  form->start(held.submission(), QStringLiteral("test"));
  scheduler.runPending();
  EXPECT_EQ(held.calls, 1);
  EXPECT_EQ(email->errorText(), std::nullopt);
  EXPECT_TRUE(slot->isBusy());
  EXPECT_FALSE(slot->button().isVisible());
  EXPECT_TRUE(slot->progressBar().isVisible());
  EXPECT_FALSE(link->isEnabled());
  // Enter in the last field starts nothing more.
  QTest::keyClick(&password->input(), Qt::Key_Return);
  scheduler.runPending();
  EXPECT_EQ(held.calls, 1);

  held.answer.fail(std::runtime_error("网络请求失败"));
  scheduler.runPending();
  EXPECT_FALSE(slot->isBusy());
  EXPECT_TRUE(slot->button().isVisible());
  EXPECT_TRUE(link->isEnabled());
  ASSERT_TRUE(errorBox->isVisible());
  EXPECT_EQ(errorBox->message(), QStringLiteral("网络请求失败"));
  // A failed request leaves the typed text in place for another try.
  EXPECT_EQ(email->text(), QStringLiteral("a@b.example"));
  testing::click(&errorBox->retryButton());
  EXPECT_EQ(retries, 1);
  EXPECT_TRUE(testing::labelsNotInPlainText(screen).isEmpty());
}

TEST_F(AccountFormWidgetTest, EnterMovesOnFromAFieldAndSubmitsFromTheLastOneAPasswordIsHidden) {
  int submitted = 0;
  QObject::connect(password, &FormTextField::submitted, &screen, [&] { ++submitted; });
  // The key events are sent straight to the given widget, so focus matters here only as the
  // starting point for the move to the password field.
  email->input().setFocus();
  QTest::keyClick(&email->input(), Qt::Key_Return);
  // The window's focus widget (the offscreen window need not be the active one).
  EXPECT_EQ(screen.focusWidget(), &password->input());
  EXPECT_EQ(submitted, 0);
  QTest::keyClick(&password->input(), Qt::Key_Return);
  EXPECT_EQ(submitted, 1);
  // The `true` given to the password field hides its text and also marks it as sensitive for input
  // methods; the email field, built with `false`, keeps normal echo.
  EXPECT_EQ(password->input().echoMode(), QLineEdit::Password);
  EXPECT_TRUE(password->input().inputMethodHints().testFlag(Qt::ImhSensitiveData));
  EXPECT_EQ(email->input().echoMode(), QLineEdit::Normal);
}

TEST(AccountFormRouteTest, AScreenPoppedWhileItsRequestRunsIsLeftAloneBeforeItIsDeleted) {
  platform::VirtualScheduler scheduler;
  platform::ScopedScheduler useScheduler(scheduler);
  Navigator navigator(new QWidget);
  navigator.resize(400, 300);
  navigator.show();
  // QPointer turns null when the widget is deleted, which lets the test tell a popped screen from
  // a deleted one.
  QPointer<QWidget> screen = new QWidget;
  auto* slot = new BusyActionSlot(new PrimaryActionButton(QStringLiteral("登录"), [] {}), screen);
  auto* form = new AccountForm(*screen);  // made before the push, as screens make theirs
  form->setMainAction(*slot);
  navigator.pushWithoutResult(screen);
  scheduler.runPending();

  HeldRequest held;
  int successSteps = 0;
  form->start(held.submission(&successSteps), QStringLiteral("test"));
  scheduler.runPending();
  ASSERT_TRUE(slot->isBusy());
  ASSERT_TRUE(navigator.pop());
  held.answer.complete(1);
  // Only the resumed request runs; the popped screen still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  // Delivering only MetaCall events leaves deferred deletes in the queue. The request has
  // therefore resumed with the screen alive but off the navigator, and the form must stop for that
  // reason, not because its widgets are gone.
  ASSERT_FALSE(screen.isNull());
  EXPECT_EQ(successSteps, 0);
  // Still busy, because the result was not applied to the popped form.
  EXPECT_TRUE(slot->isBusy());
  scheduler.runPending();
}

TEST(AuthErrorBoxTest, ShowsOutsideTextAsPlainTextAndRetriesOncePerClick) {
  int retries = 0;
  // The text contains real tags, so a label that guessed its format would render bold text. The
  // callback refers to `retries`, which is declared first and so outlives the box.
  AuthErrorBox box(QStringLiteral("<b>err_code</b>"), [&] { ++retries; });
  box.resize(360, box.sizeHint().height());
  box.show();
  EXPECT_TRUE(testing::labelsNotInPlainText(box).isEmpty());
  EXPECT_TRUE(testing::visibleTexts(box).contains(QStringLiteral("<b>err_code</b>")));
  auto* retry = testing::findByKey<QPushButton>(box, u"auth-error-retry");
  // Stops the test here, since the lines below dereference the button.
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->text(), QStringLiteral("重试"));
  testing::click(retry);
  EXPECT_EQ(retries, 1);
}

}  // namespace
}  // namespace brisvale
