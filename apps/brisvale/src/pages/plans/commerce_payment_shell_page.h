#pragma once

#include <QWidget>

#include <memory>
#include <optional>

#include "models/commerce_models.h"
#include "models/plan_info.h"
#include "pages/plans/commerce_payment_actions.h"
#include "pages/plans/commerce_payment_model.h"
#include "platform/state/provider_watcher.h"

class QBoxLayout;

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class ElidedLabel;
class FormTextField;
class GlassCard;
class IconButton;
class PaymentQrPanel;
class PlansPageFrame;
class PrimaryActionButton;
class ProgressIndicator;
class PullToRefresh;
class ScrollBody;
class SelectableTextBlock;
class VariantButton;

// The USDT payment screen of one commerce order ("paymentPage", "USDT 付款" / "USDT payment"),
// bilingual: the order card ("payment.order"); the unavailable card ("payment.unavailable") or
// the payment card ("payment.card": the instructions with the QR code "payment.qr", the buttons
// "payment.copyAmount", "payment.copyAddress", "payment.openPage", the hash field
// "payment.hashInput" and "payment.submitHash"); the start card ("payment.start"). A pull on the
// list, the app bar's refresh ("payment.refresh") and F5 refresh the order. Runs
// CommercePaymentActions over the commerce client; follows the language in place; after its
// first frame asks for the manual instructions by itself when the order expects a manual
// transfer. Leaves with no result.
class CommercePaymentShellPage final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kQrSide = 180;

  CommercePaymentShellPage(platform::ProviderContainer& container, const CommerceOrder& order, bool directUsdt,
                           const std::optional<CryptoGatewayEligibility>& eligibility, QWidget* parent = nullptr);
  // Tests pass the actions' seams (fake calls, clipboard, opener, clock); the page's own
  // screen seams are filled in.
  CommercePaymentShellPage(platform::ProviderContainer& container, const CommerceOrder& order, bool directUsdt,
                           const std::optional<CryptoGatewayEligibility>& eligibility,
                           CommercePaymentActions::Seams seams, QWidget* parent = nullptr);
  ~CommercePaymentShellPage() override;
  Q_DISABLE_COPY_MOVE(CommercePaymentShellPage)

  const CommercePaymentView& view() const { return view_; }
  CommercePaymentActions& actions() const { return *actions_; }

 private:
  void build();
  void setupOrderCard(ScrollBody& body);
  void setupPaymentCard(ScrollBody& body);
  void setupDetails(QBoxLayout& column);
  void setupStartCard(ScrollBody& body);
  void refresh();
  void applyDetails(const PaymentDetailsView& details);

  platform::ProviderContainer& container_;
  std::unique_ptr<CommercePaymentActions> actions_;
  std::shared_ptr<const AppLocalizations> l10n_;
  CommercePaymentView view_;

  PlansPageFrame* frame_ = nullptr;
  IconButton* refreshButton_ = nullptr;
  PullToRefresh* pull_ = nullptr;

  ElidedLabel* productName_ = nullptr;
  ElidedLabel* priceLine_ = nullptr;
  ElidedLabel* orderNoLine_ = nullptr;
  ElidedLabel* deadlineLine_ = nullptr;
  ElidedLabel* statusLine_ = nullptr;

  GlassCard* unavailableCard_ = nullptr;
  ElidedLabel* unavailableText_ = nullptr;

  GlassCard* paymentCard_ = nullptr;
  ElidedLabel* notDirectText_ = nullptr;
  ElidedLabel* heading_ = nullptr;
  ElidedLabel* providerNote_ = nullptr;
  ElidedLabel* providerSteps_ = nullptr;
  ProgressIndicator* progress_ = nullptr;
  ElidedLabel* incompleteText_ = nullptr;
  QWidget* details_ = nullptr;
  ElidedLabel* intro_ = nullptr;
  PaymentQrPanel* qr_ = nullptr;
  ElidedLabel* payLabel_ = nullptr;
  ElidedLabel* amount_ = nullptr;
  ElidedLabel* roundedNote_ = nullptr;
  ElidedLabel* amountNote_ = nullptr;
  ElidedLabel* networkLine_ = nullptr;
  ElidedLabel* networkWarning_ = nullptr;
  ElidedLabel* addressLabel_ = nullptr;
  SelectableTextBlock* address_ = nullptr;
  ElidedLabel* receivedLine_ = nullptr;
  ElidedLabel* deltaLine_ = nullptr;
  VariantButton* copyAmount_ = nullptr;
  VariantButton* copyAddress_ = nullptr;
  VariantButton* openPage_ = nullptr;
  QWidget* hashForm_ = nullptr;
  FormTextField* hashField_ = nullptr;
  ElidedLabel* hashNote_ = nullptr;
  PrimaryActionButton* submitHash_ = nullptr;
  ElidedLabel* rejectedText_ = nullptr;

  GlassCard* startCard_ = nullptr;
  PrimaryActionButton* startButton_ = nullptr;
  ProgressIndicator* startProgress_ = nullptr;

  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
