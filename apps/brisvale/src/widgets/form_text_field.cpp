/*
 * Builds a labelled one-line input with a message row and, when a unit limit is set, a counter.
 * validate() hands the validator's answer to setErrorText, which keeps the stored message, the
 * message row and the input's "invalid" property in step; the style sheet picks the border from
 * that property. Edits pass through onEdited when there is a limit, and Enter passes through
 * onEnter, which acts by the options.
 */
#include "widgets/form_text_field.h"

#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/app_theme_tokens.h"
#include "widgets/limited_text_area.h"
#include "widgets/plain_label.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// HexArgb writes the alpha too (#AARRGGBB), so a translucent colour stays translucent in the style
// sheet.
QString hex(QRgb colour) { return QColor::fromRgba(colour).name(QColor::HexArgb); }

// The input's own rules: a dark rounded well with a hairline, the accent while focused, the
// error colour while a message is shown.
QString inputStyleSheet() {
  // The focused border is 1 px thicker and its side padding 1 px smaller (1 + 13 = 2 + 12), so the
  // text does not shift sideways when the focus comes or goes.
  return QStringLiteral(
             "QLineEdit { background-color: #0FFFFFFF; color: %1; border: 1px solid %2; border-radius: 14px;"
             " padding: 0px 13px; min-height: 46px; selection-background-color: %3;"
             " lineedit-password-character: 8226; }"
             "QLineEdit:focus { border: 2px solid %3; padding: 0px 12px; }"
             "QLineEdit[invalid=\"true\"] { border: 1px solid %4; }"
             "QLineEdit[invalid=\"true\"]:focus { border: 2px solid %4; padding: 0px 12px; }"
             "QLineEdit:disabled { color: #61F7FAFF; }")
      .arg(hex(AppThemeTokens::kText), hex(AppThemeTokens::kHairline), hex(AppThemeTokens::kAccent),
           hex(AppThemeTokens::kError));
}

}  // namespace

FormTextField::FormTextField(const QString& label, Options options, QWidget* parent)
    : QWidget(parent), options_(options) {
  label_ = new PlainLabel(label, AppTextStyle::bodyMedium, this);
  QPalette muted = label_->palette();
  muted.setColor(QPalette::WindowText, AppThemeTokens::mutedText());
  label_->setPalette(muted);
  label_->setWordWrap(true);

  input_ = new QLineEdit(this);
  input_->setStyleSheet(inputStyleSheet());
  input_->setFont(appTextFont(AppTextStyle::bodyLarge));
  // Readers name the field by its label (its automation key, when set, wins).
  label_->setBuddy(input_);
  if (options_.obscured) {
    input_->setEchoMode(QLineEdit::Password);
    input_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                Qt::ImhNoAutoUppercase);
  }
  connect(input_, &QLineEdit::returnPressed, this, &FormTextField::onEnter);

  errorLabel_ = new PlainLabel(QString(), AppTextStyle::bodySmall, this);
  QPalette red = errorLabel_->palette();
  red.setColor(QPalette::WindowText, AppThemeTokens::error());
  errorLabel_->setPalette(red);
  errorLabel_->setWordWrap(true);
  errorLabel_->setContentsMargins(12, 0, 12, 0);
  // A hidden widget takes no room in the column, so the field is shorter until there is a message.
  errorLabel_->hide();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(label_);
  column->addWidget(input_);
  column->addWidget(errorLabel_);
  // onEdited writes to the counter without a null check, so it is connected only here, once the
  // counter exists.
  if (options_.maxUnits > 0) {
    counter_ = new PlainLabel(QString(), AppTextStyle::bodySmall, this);
    counter_->setPalette(muted);
    counter_->setAlignment(Qt::AlignRight);
    counter_->setObjectName(QStringLiteral("formTextField.counter"));
    column->addWidget(counter_);
    connect(input_, &QLineEdit::textChanged, this, &FormTextField::onEdited);
    // textChanged has not fired yet; without this call the counter would stay blank until the
    // first edit instead of showing 0 and the limit.
    onEdited();
  }
  // Setting the focus on the field as a whole puts it in the input.
  setFocusProxy(input_);
}

QString FormTextField::counterText() const { return counter_ != nullptr ? counter_->text() : QString(); }

// Lengths are in UTF-16 units, as QString counts them. With a limit of 10, a paste that makes 12
// units is cut by the inner setText; the nested call finds the text within the limit and writes
// the counter, then the outer call restores the cursor and returns.
void FormTextField::onEdited() {
  // QLineEdit's own maximum length would split a surrogate pair.
  if (input_->text().size() > options_.maxUnits) {
    // setText moves the cursor to the end, so its place is read first and put back afterwards,
    // clamped because the text may now be shorter than that.
    const int position = input_->cursorPosition();
    input_->setText(limitTextUnits(input_->text(), options_.maxUnits));  // re-enters once, within the limit
    input_->setCursorPosition(std::min(position, static_cast<int>(input_->text().size())));
    return;
  }
  counter_->setText(QStringLiteral("%1/%2").arg(input_->text().size()).arg(options_.maxUnits));
}

QString FormTextField::text() const { return input_->text(); }

void FormTextField::setText(const QString& text) { input_->setText(text); }

void FormTextField::setLabel(const QString& label) { label_->setText(label); }

QString FormTextField::label() const { return label_->text(); }

void FormTextField::setValidator(Validator validator) { validator_ = std::move(validator); }

// Without a validator the result is no message, so an error set earlier through setErrorText is
// cleared as well.
bool FormTextField::validate() {
  setErrorText(validator_ ? validator_(input_->text()) : std::nullopt);
  return !error_.has_value();
}

// Whether there is an error depends on the optional holding a value, not on its text: an empty
// string still marks the input invalid.
void FormTextField::setErrorText(std::optional<QString> message) {
  error_ = std::move(message);
  errorLabel_->setText(error_.value_or(QString()));
  setShown(*errorLabel_, error_.has_value());
  // Qt does not evaluate property selectors again when a dynamic property changes, so the input is
  // unpolished and polished to take the new border. This happens only when the state flips; a
  // property not yet set reads as false.
  if (input_->property("invalid").toBool() != error_.has_value()) {
    input_->setProperty("invalid", error_.has_value());
    input_->style()->unpolish(input_);
    input_->style()->polish(input_);
  }
}

void FormTextField::onEnter() {
  switch (options_.enterAction) {
    case EnterAction::none:
      return;
    case EnterAction::next: {
      // The next widget Tab would reach.
      for (QWidget* next = input_->nextInFocusChain(); next != nullptr && next != input_;
           next = next->nextInFocusChain()) {
        // The TabFocus bit is also part of StrongFocus and WheelFocus, while a widget that takes
        // the focus by click alone is passed over. If nothing in the chain qualifies, the focus
        // stays in this input.
        if ((next->focusPolicy() & Qt::TabFocus) != 0 && next->isVisible() && next->isEnabled() &&
            next->window() == window()) {
          next->setFocus(Qt::TabFocusReason);
          return;
        }
      }
      return;
    }
    case EnterAction::submit:
      emit submitted();
      return;
  }
}

}  // namespace brisvale
