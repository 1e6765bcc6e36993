#pragma once

#include <QColor>
#include <QIcon>
#include <QRawFont>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace brisvale {

// Icons of the Material Design icon font, which the build embeds as a resource. A glyph is one
// code point of that font.
namespace AppIcons {

inline constexpr char16_t check = 0xe5ca;
inline constexpr char16_t home = 0xe88a;
inline constexpr char16_t language = 0xe894;
inline constexpr char16_t arrowBack = 0xe5c4;
inline constexpr char16_t chevronRight = 0xe5cc;
inline constexpr char16_t expandMore = 0xe5cf;
inline constexpr char16_t expandLess = 0xe5ce;
inline constexpr char16_t openInNew = 0xe89e;
inline constexpr char16_t privacyTip = 0xf0dc;
inline constexpr char16_t description = 0xe873;
inline constexpr char16_t supportAgent = 0xf0e2;
inline constexpr char16_t login = 0xea77;
inline constexpr char16_t shield = 0xe9e0;
inline constexpr char16_t headsetMic = 0xe311;
inline constexpr char16_t inbox = 0xe156;
inline constexpr char16_t info = 0xe88e;
inline constexpr char16_t checkCircle = 0xe86c;
inline constexpr char16_t errorOutline = 0xe001;
inline constexpr char16_t warningAmber = 0xf083;
inline constexpr char16_t construction = 0xea3c;
inline constexpr char16_t contentCopy = 0xe14d;
inline constexpr char16_t share = 0xe80d;
inline constexpr char16_t desktopWindows = 0xe30c;
inline constexpr char16_t refresh = 0xe5d5;
// Connection states and actions.
inline constexpr char16_t powerSettings = 0xe8ac;
inline constexpr char16_t restartAlt = 0xf053;
inline constexpr char16_t sync = 0xe627;
inline constexpr char16_t swapHoriz = 0xe8d4;
inline constexpr char16_t linkOff = 0xe16f;
inline constexpr char16_t errorFilled = 0xe000;
inline constexpr char16_t warning = 0xe002;
inline constexpr char16_t publicOff = 0xf1ca;
inline constexpr char16_t radioChecked = 0xe837;
inline constexpr char16_t workspacePremium = 0xe7af;
inline constexpr char16_t personOutline = 0xe7ff;
inline constexpr char16_t lock = 0xe897;
inline constexpr char16_t close = 0xe5cd;
// Region icons of the line cards.
inline constexpr char16_t flag = 0xe153;
inline constexpr char16_t locationCity = 0xe7f1;
inline constexpr char16_t publicGlobe = 0xe80b;
inline constexpr char16_t travelExplore = 0xe2db;
inline constexpr char16_t templeBuddhist = 0xeab3;
inline constexpr char16_t phoneAndroid = 0xe324;
inline constexpr char16_t devicesOther = 0xe337;
inline constexpr char16_t lockReset = 0xeade;
inline constexpr char16_t deleteForever = 0xe92b;
inline constexpr char16_t link = 0xe157;
// Plans and membership.
inline constexpr char16_t cloudOff = 0xe2c1;
inline constexpr char16_t person = 0xe7fd;
inline constexpr char16_t group = 0xe7ef;
inline constexpr char16_t verified = 0xef76;
inline constexpr char16_t cardGiftcard = 0xe8f6;
// Account hub.
inline constexpr char16_t devices = 0xe1b1;
inline constexpr char16_t personAdd = 0xe7fe;
inline constexpr char16_t badge = 0xea67;
// Orders.
inline constexpr char16_t shoppingBag = 0xf1cc;
inline constexpr char16_t receipt = 0xe8b0;
inline constexpr char16_t dns = 0xe875;
inline constexpr char16_t dot = 0xe061;

// Support screens.
inline constexpr char16_t campaign = 0xef49;            // announcements
inline constexpr char16_t pushPin = 0xf10d;             // a pinned announcement
inline constexpr char16_t confirmationNumber = 0xe638;  // a ticket
inline constexpr char16_t listAlt = 0xe0ee;             // the ticket list
inline constexpr char16_t troubleshoot = 0xe1d2;        // diagnostics
inline constexpr char16_t mailOutline = 0xe0e1;
inline constexpr char16_t personRemove = 0xef66;

// Every glyph above, for the test that the embedded font has them all.
inline constexpr char16_t kAll[] = {check,
                                    home,
                                    language,
                                    arrowBack,
                                    chevronRight,
                                    expandMore,
                                    expandLess,
                                    openInNew,
                                    privacyTip,
                                    description,
                                    supportAgent,
                                    login,
                                    shield,
                                    headsetMic,
                                    inbox,
                                    info,
                                    checkCircle,
                                    errorOutline,
                                    warningAmber,
                                    construction,
                                    contentCopy,
                                    share,
                                    desktopWindows,
                                    refresh,
                                    flag,
                                    locationCity,
                                    publicGlobe,
                                    travelExplore,
                                    templeBuddhist,
                                    powerSettings,
                                    restartAlt,
                                    sync,
                                    swapHoriz,
                                    linkOff,
                                    errorFilled,
                                    warning,
                                    publicOff,
                                    radioChecked,
                                    workspacePremium,
                                    personOutline,
                                    lock,
                                    close,
                                    cloudOff,
                                    person,
                                    group,
                                    verified,
                                    cardGiftcard,
                                    devices,
                                    personAdd,
                                    badge,
                                    campaign,
                                    pushPin,
                                    confirmationNumber,
                                    listAlt,
                                    troubleshoot,
                                    mailOutline,
                                    personRemove,
                                    phoneAndroid,
                                    devicesOther,
                                    lockReset,
                                    deleteForever,
                                    link,
                                    shoppingBag,
                                    receipt,
                                    dns,
                                    dot};

// The icon font at `pixelSize`, straight from the embedded data (not registered with the
// font database, which would scan every glyph of it at start-up). Invalid when the data is
// missing.
QRawFont rawFont(int pixelSize);
bool isAvailable();

// The glyph as an icon for Qt's own widgets (a QPushButton's icon): drawn from the font at
// whatever size and pixel ratio it is asked for, in `colour` (disabled: at 38 % opacity). In a
// box wider than high the glyph sits at the leading edge (the rest spaces it from a label).
QIcon icon(char16_t glyph, const QColor& colour);
// Paints the glyph centred in `box` (at the box's height).
void paintGlyph(QPainter& painter, const QRectF& box, char16_t glyph, const QColor& colour);

}  // namespace AppIcons

// One glyph of the icon font in one colour, painted by itself (style sheets and palettes of
// the widgets around it do not change it). Transparent for the mouse.
class IconLabel final : public QWidget {
  Q_OBJECT

 public:
  IconLabel(char16_t glyph, int pixelSize, const QColor& colour, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(IconLabel)

  void setColour(const QColor& colour);
  void setGlyph(char16_t glyph);
  QColor colour() const { return colour_; }
  char16_t glyph() const { return glyph_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  char16_t glyph_;
  QColor colour_;
  int pixelSize_;
};

}  // namespace brisvale
