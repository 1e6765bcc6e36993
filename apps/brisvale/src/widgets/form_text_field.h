#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace brisvale {

class PlainLabel;

// What Enter (or Return) in a form field does.
enum class FormEnterAction {
  none,
  next,    // the focus moves on, as Tab would
  submit,  // FormTextField::submitted() is emitted
};

struct FormTextFieldOptions {
  bool obscured = false;  // a password: dots, no copying out, no predictive input
  FormEnterAction enterAction = FormEnterAction::none;
};

// A text field of an account form: its label above, a one-line input, and the validation
// message below (in the error colour, only while there is one). Validation runs only when the
// form asks (validate(), on submit), never while the user types; the message stays until the
// next validate() or setErrorText. The automation key goes on input(), the widget that takes
// the typing.
class FormTextField final : public QWidget {
  Q_OBJECT

 public:
  // None: the text passes; else the message shown under the field.
  using Validator = std::function<std::optional<QString>(const QString& text)>;

  using EnterAction = FormEnterAction;
  using Options = FormTextFieldOptions;

  explicit FormTextField(const QString& label, Options options = {}, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(FormTextField)

  QLineEdit& input() const { return *input_; }
  // As typed (never trimmed).
  QString text() const;
  void setText(const QString& text);
  void setLabel(const QString& label);
  QString label() const;
  void setValidator(Validator validator);

  // Runs the validator on the text: its message under the field, or none. True when it passes
  // (also without a validator).
  bool validate();
  void setErrorText(std::optional<QString> message);
  std::optional<QString> errorText() const { return error_; }

 signals:
  // Enter with EnterAction::submit.
  void submitted();

 private:
  void onEnter();

  Options options_;
  PlainLabel* label_;
  QLineEdit* input_;
  PlainLabel* errorLabel_;
  Validator validator_;
  std::optional<QString> error_;
};

}  // namespace brisvale
