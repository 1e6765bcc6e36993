/*
 * Turns the fixed sentences of a VPN connect run into the words shown to the user, Chinese or
 * English, by looking each text up whole in constant tables. localizeUserNotice is the widest
 * entry: it tries the sign-in sentences, then the backup-entry table, then localizeVpnConnectCopy,
 * which hands short unknown texts to localizeUserFacingStatusMessage. That step lets
 * ConnectionUxCopy reword the text before its own lookup, and falls back to the generic failure
 * line when the result still looks technical. The lookup tables are built on first use and point
 * into the constant rows.
 */
#include "pages/home/connection_surface_l10n.h"

#include <QHash>
#include <QRegularExpression>

#include "connection_rules/connection_ux_copy.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

// Texts of this many code units or more are technical detail, not a sentence for the user.
constexpr qsizetype kLongTextUnits = 49;

constexpr char16_t kGenericZh[] = u"当前线路连接失败，可尝试切换线路";
// Exactly 49 code units, so isTechnical() holds for it: passed to localizeVpnConnectCopy again, it
// comes out as the generic line in the current language. A shorter wording would take the route
// through ConnectionUxCopy instead.
constexpr char16_t kGenericEn[] = u"This line failed to connect. Try switching lines.";
constexpr char16_t kIdleZh[] = u"未连接 · 选择线路后点击连接";
constexpr char16_t kIdleEn[] = u"Not connected · Pick a line, then tap Connect";
constexpr char16_t kSignInZh[] = u"请先登录后再连接。内测阶段暂不强制会员开通。";
constexpr char16_t kSignInEn[] = u"Sign in to connect. Membership is not required during beta.";
// Recognised as input by localizeUserNotice, which shows kSignInZh or kSignInEn in its place.
constexpr char16_t kControllerSignIn[] = u"请先登录后使用 VPN。内测阶段暂不强制会员开通。";
// Both prefixes are looked for whatever the display language, so a line already written in one
// language can be put into the other.
constexpr char16_t kTestPrefixZh[] = u"内测线路：";
constexpr char16_t kTestPrefixEn[] = u"Test line:";

// The pointers must refer to null-terminated text, since QString::fromUtf16 is called without a
// length and reads up to the terminator.
struct Row {
  const char16_t* input;
  const char16_t* zh;  // null: the input itself
  // Has to be set in each row: displayOf() has no substitute for it, unlike a null zh.
  const char16_t* en;
};

QString zhOf(const Row& row) { return QString::fromUtf16(row.zh != nullptr ? row.zh : row.input); }

// _mapVpnConnectCanonical: status and failure sentences of the connect run.
const Row kVpnConnectRows[] = {
    {u"正在配置线路…", nullptr, u"Preparing line…"},
    {u"节点配置下发较慢，请稍候…", u"线路配置下发较慢，请稍候…", u"Line setup is taking longer than usual…"},
    {u"正在启动 VPN…", u"正在启动连接…", u"Starting connection…"},
    {u"正在启动连接…", nullptr, u"Starting connection…"},
    {u"正在验证线路可用性…", nullptr, u"Verifying line…"},
    {u"隧道已启动，正在验证…", u"连接已启动，正在验证…", u"Connection started, verifying…"},
    {u"连接已启动，正在验证…", nullptr, u"Connection started, verifying…"},
    {u"已连接 · 线路可用", nullptr, u"Connected · line available"},
    {u"安全测试模式已连接 · 隧道已启动，未接管全部流量", u"安全测试模式已连接 · 连接已启动，未接管全部流量",
     u"Safe test mode · connected, not routing all traffic"},
    {u"已连接 · 国际线路可用", nullptr, u"Connected · international line available"},
    {u"已连接 · 中国线路可用", u"已连接 · 国内线路可用", u"Connected · China line available"},
    {u"国际线路出口不可用，请切换线路", nullptr, u"International exit unavailable. Switch lines."},
    {u"中国线路访问异常，请切换线路", u"国内线路访问异常，请切换线路", u"China line access issue. Switch lines."},
    {u"线路配置超时，请稍后重试或切换线路", nullptr, u"Line setup timed out. Retry or switch lines."},
    {u"节点配置下发较慢，请稍后重试或切换线路", u"线路配置下发较慢，请稍后重试或切换线路",
     u"Line setup is slow. Retry or switch lines."},
    {u"线路未就绪，可能未完成握手，请切换线路", u"线路未就绪，请切换线路", u"Line not ready. Switch lines."},
    {u"线路未就绪，请切换线路", nullptr, u"Line not ready. Switch lines."},
    {u"DNS 解析异常，可尝试切换线路", nullptr, u"DNS issue. Try switching lines."},
    {u"线路出口不可用，请切换线路", nullptr, u"Line exit unavailable. Switch lines."},
    {u"线路部分可用，出口检测失败，请稍后重试或切换线路", nullptr,
     u"Line partially available. Exit check failed — retry or switch."},
    {u"网络不可用，请检查当前网络或切换线路", nullptr, u"Network unavailable. Check your network or switch lines."},
    {u"线路验证超时，请重试或切换线路", nullptr, u"Line verification timed out. Retry or switch."},
    {u"VPN 启动失败，请重试或切换线路", u"连接启动失败，请重试或切换线路",
     u"Could not start connection. Retry or switch lines."},
    {u"连接启动失败，请重试或切换线路", nullptr, u"Could not start connection. Retry or switch lines."},
    {u"已取消连接", nullptr, u"Connection cancelled"},
};

// _mapConnUxCanonical: the short user texts and the neutral state words (Chinese = input).
const Row kConnUxRows[] = {
    {u"正在清理上一次连接，请稍候重试。", nullptr, u"Cleaning up the previous connection. Please wait and retry."},
    {u"上一条线路还在清理中，请稍后再试。", nullptr,
     u"The previous line is still being cleaned up. Try again shortly."},
    {u"请重启 App 或电脑后再试。", nullptr, u"Restart the app or your computer, then try again."},
    {u"线路已连接，但暂时无法确认出口 IP。", nullptr,
     u"The line is connected, but exit IP could not be confirmed yet."},
    {kGenericZh, nullptr, kGenericEn},
    {u"正在切换线路，请稍候", nullptr, u"Switching line…"},
    {u"正在连接…", nullptr, u"Connecting…"},
    {u"正在断开…", nullptr, u"Disconnecting…"},
    {kIdleZh, nullptr, kIdleEn},
    {u"等待连接", nullptr, u"Waiting to connect"},
    {u"部分可用", nullptr, u"Partially available"},
};

// The backup-entry and notice texts (fixed rows; the numbered pattern is tried before the last).
const Row kFallbackRows[] = {
    {u"正在连接线路…", nullptr, u"Connecting to line…"},
    {u"已通过备用入口连接成功", nullptr, u"Connected via backup entry"},
    {u"当前线路暂时不可用，请切换香港、美国或上海线路，或稍后重试。", nullptr,
     u"This line is unavailable. Try Hong Kong, United States, or Shanghai, or retry later."},
    {u"已连接，但部分网站可能无法访问。", nullptr, u"Connected, but some sites may be unreachable."},
    {u"连接质量下降，建议切换线路。", nullptr, u"Connection quality dropped. Consider switching lines."},
    {u"VPN 隧道已启动，正在验证网络可用性…", u"连接已启动，正在验证网络可用性…",
     u"Connection started. Verifying network…"},
    {u"重试当前线路", nullptr, u"Retry this line"},
    {u"切换线路", nullptr, u"Switch line"},
    {u"强制断开", nullptr, u"Force disconnect"},
    {u"正在清理上一次连接，请稍候重试。", nullptr, u"Cleaning up the previous connection. Please wait and retry."},
};
constexpr Row kFallbackUnnumbered{u"当前入口连接失败，正在尝试备用入口…", nullptr,
                                  u"Primary entry failed. Trying backup…"};

using Table = QHash<QString, const Row*>;

// Keys the rows by their input text. The table keeps pointers to the rows, so the array must
// outlive it, as the constant arrays here do. If two rows of one array had the same input, the
// later one would win, because QHash::insert replaces the value.
template <std::size_t N>
Table indexOf(const Row (&rows)[N]) {
  Table table;
  for (const Row& row : rows) table.insert(QString::fromUtf16(row.input), &row);
  return table;
}

QString displayOf(const AppLocalizations& l10n, const Row& row) {
  return isZh(l10n) ? zhOf(row) : QString::fromUtf16(row.en);
}

// _mapVpnConnectCanonical: the display of a known sentence, or none.
std::optional<QString> mapVpnConnectCanonical(const AppLocalizations& l10n, const QString& text) {
  // Built once, on the first call; later calls only read it, so lookups need no lock.
  static const Table table = indexOf(kVpnConnectRows);
  const auto found = table.constFind(text);
  if (found == table.constEnd()) return std::nullopt;
  return displayOf(l10n, **found);
}

// _mapConnUxCanonical: the display of a short user text, or `fallback`.
QString mapConnUxCanonical(const AppLocalizations& l10n, const QString& text, const QString& fallback) {
  static const Table table = indexOf(kConnUxRows);
  const auto found = table.constFind(text);
  return found == table.constEnd() ? fallback : displayOf(l10n, **found);
}

// Decides by length or by two telltale words, matched case-sensitively: 48 units without them pass
// as a sentence, 49 units do not, and a short text containing "native" does not either.
bool isTechnical(const QString& text) {
  return text.size() >= kLongTextUnits || text.contains(u"session") || text.contains(u"native");
}

// A run of ASCII digits read as a number and written back in decimal, without overflow: the
// leading zeros go, one "0" stays for zero.
QString decimal(QStringView digits) {
  // The loop stops one short of the end, so the last digit survives even if it is zero: "007"
  // gives "7", "000" gives "0". The size is signed, so an empty view gives a limit of -1 and the
  // loop is skipped.
  qsizetype first = 0;
  while (first < digits.size() - 1 && digits.at(first) == u'0') ++first;
  return digits.mid(first).toString();
}

QString choose(const AppLocalizations& l10n, const char16_t* zh, const char16_t* en) {
  return QString::fromUtf16(isZh(l10n) ? zh : en);
}

}  // namespace

QString genericLineFailure(const AppLocalizations& l10n) { return choose(l10n, kGenericZh, kGenericEn); }

QString localizeUserFacingStatusMessage(const AppLocalizations& l10n, const std::optional<QString>& raw) {
  // The lookup below works on what ConnectionUxCopy returns, not on the raw text, so the rows of
  // kConnUxRows have to match its output.
  const QString shortText = ConnectionUxCopy::userFacingStatusMessage(raw);
  // A null string serves as the mark for "no row found". A found row is built from a real literal
  // and so is not null, which is why the test is isNull() and not isEmpty().
  const QString mapped = mapConnUxCanonical(l10n, shortText, QString());
  if (!mapped.isNull()) return mapped;
  if (isTechnical(shortText)) return genericLineFailure(l10n);
  return shortText;
}

QString localizeVpnConnectCopy(const AppLocalizations& l10n, const QString& text) {
  const QString trimmed = platform::trimWs(text);
  // A blank status reads as a failure here, while localizeUserNotice turns a blank notice into an
  // empty string.
  if (trimmed.isEmpty()) return genericLineFailure(l10n);
  const QString zhPrefix = QString::fromUtf16(kTestPrefixZh);
  const QString enPrefix = QString::fromUtf16(kTestPrefixEn);
  // Optional, so that a prefix with nothing after it still counts as a test line; an empty string
  // alone could not tell that from having no prefix.
  std::optional<QString> rest;
  if (trimmed.startsWith(zhPrefix)) {
    rest = trimmed.mid(zhPrefix.size());
  } else if (trimmed.startsWith(enPrefix)) {
    rest = trimmed.mid(enPrefix.size());
  }
  if (rest) {
    // Returns before any table is tried, so what follows the prefix is kept as it came: in English
    // "内测线路：A1" becomes "Test line: A1".
    return (isZh(l10n) ? zhPrefix : QStringLiteral("Test line: ")) + *rest;
  }
  // Known sentences are settled here and do not pass through ConnectionUxCopy, which could reword
  // them.
  if (std::optional<QString> mapped = mapVpnConnectCanonical(l10n, trimmed)) return *mapped;
  if (trimmed == QStringView(kIdleZh)) return choose(l10n, kIdleZh, kIdleEn);
  if (trimmed == u"连接失败") return choose(l10n, u"连接失败", u"Connection failed");
  if (!isTechnical(trimmed)) return localizeUserFacingStatusMessage(l10n, trimmed);
  return genericLineFailure(l10n);
}

QString localizeDisplayStatusLine(const AppLocalizations& l10n, const VpnUiState& state) {
  return localizeVpnConnectCopy(l10n, state.displayStatusLine());
}

QString localizeDisplayStatusLine(const AppLocalizations& l10n, const VpnUiState& state, platform::UtcTime now) {
  return localizeVpnConnectCopy(l10n, state.displayStatusLine(now));
}

QString localizeCandidateFallbackMessage(const AppLocalizations& l10n, const QString& text) {
  static const Table table = indexOf(kFallbackRows);
  // Compares the text as given, so a space at either end misses; localizeUserNotice trims before
  // it calls.
  if (const auto found = table.constFind(text); found != table.constEnd()) return displayOf(l10n, **found);
  // No Unicode properties: \d is ASCII digits only.
  static const QRegularExpression numbered(QStringLiteral("^当前入口连接失败，正在尝试备用入口 (\\d+)/(\\d+)…$"));
  // The counters are carried over as text, so their length does not matter: "02/10" is shown as
  // "2/10" in both languages.
  if (const QRegularExpressionMatch match = numbered.match(text); match.hasMatch()) {
    const QString n = decimal(match.capturedView(1));
    const QString m = decimal(match.capturedView(2));
    return isZh(l10n) ? QStringLiteral("当前入口连接失败，正在尝试备用入口 %1/%2…").arg(n, m)
                      : QStringLiteral("Primary entry failed. Trying backup %1/%2…").arg(n, m);
  }
  if (text == QStringView(kFallbackUnnumbered.input)) return displayOf(l10n, kFallbackUnnumbered);
  return text;
}

QString localizeUserNotice(const AppLocalizations& l10n, const QString& notice) {
  const QString trimmed = platform::trimWs(notice);
  if (trimmed.isEmpty()) return QString();
  const QString signIn = choose(l10n, kSignInZh, kSignInEn);
  // Also accepts the sentence already in its displayed form, so localizing a notice twice changes
  // nothing.
  if (trimmed == QStringView(kControllerSignIn) || trimmed == signIn) return signIn;
  // An unchanged text counts as "not translated" here and in the next step. In Chinese, a row that
  // displays its own input therefore falls through to the later steps as well.
  if (const QString fallback = localizeCandidateFallbackMessage(l10n, trimmed); fallback != trimmed) return fallback;
  // Comes after the backup-entry table because this function replaces long unknown texts with the
  // generic failure line, which would hide a sentence that only that table knows.
  if (const QString copy = localizeVpnConnectCopy(l10n, trimmed); copy != trimmed) return copy;
  return localizeUserFacingStatusMessage(l10n, trimmed);
}

}  // namespace brisvale
