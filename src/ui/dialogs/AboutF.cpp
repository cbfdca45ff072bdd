/*
 * Builds the About window from controls at fixed positions and opens the maker's web page from its
 * logo. The constructor creates everything once; ShowAbout then runs the window modally, and
 * FormShow sets the state of the link from the current WebSite setting. A click on the logo and
 * its keyboard counterpart meet in one signal, which LogoImageClick answers by opening the page
 * through the shell.
 */
#include "ui/dialogs/AboutF.h"

#include "data/DataFiles.h"
#include "ui/common/Pictures.h"
#include "widgets/ClickLabel.h"
#include "widgets/DaColors.h"
#include "widgets/KeyboardButton.h"
#include "widgets/PlainLabel.h"

#include <QPushButton>

namespace {

constexpr int Margin = 16;
constexpr int BannerHeight = 96;
constexpr QSize ButtonSize(75, 25);

} // namespace

TAboutForm::TAboutForm(TDataFiles& files, TShell& shell, QWidget* parent)
    : TPlainDialog(QStringLiteral("About"), ClientSize, SystemButtonFace(), parent), files_(files),
      shell_(shell) {
    setObjectName(QStringLiteral("AboutForm"));
    CreateControls();
}

void TAboutForm::CreateControls() {
    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setGeometry(0, 0, ClientSize.width(), BannerHeight);
    image1_->setAlignment(Qt::AlignCenter);
    image1_->setPixmap(Pictures::ProductLogo());
    image1_->setAccessibleName(QStringLiteral("Tasklume"));
    // A label paints no background of its own by default; with this on, it fills itself with the
    // white set in the palette below.
    image1_->setAutoFillBackground(true);
    QPalette banner = image1_->palette();
    banner.setColor(QPalette::Window, Qt::white);
    image1_->setPalette(banner);
    // A thin rule sets the white banner off from the window below it.
    auto* rule = new QWidget(this);
    rule->setGeometry(0, BannerHeight, ClientSize.width(), 1);
    rule->setAutoFillBackground(true);
    QPalette ruleColour = rule->palette();
    ruleColour.setColor(QPalette::Window, QColor(166, 202, 240));
    rule->setPalette(ruleColour);

    label1_ = MakePlainLabel(QStringLiteral("Version 1.0"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->adjustSize();
    // Placed by its right edge, so the size must be settled by adjustSize first: the text ends at
    // 329 - 16 = 313, whatever its width.
    label1_->move(ClientSize.width() - Margin - label1_->width(), BannerHeight + 8);

    okButton_ = new QPushButton(QStringLiteral("&OK"), this);
    okButton_->setObjectName(QStringLiteral("OkButton"));
    // Measured from the lower right corner: 329 - 16 - 75 = 238 across and 232 - 16 - 25 = 191
    // down.
    okButton_->setGeometry(QRect(QPoint(ClientSize.width() - Margin - ButtonSize.width(),
                                        ClientSize.height() - Margin - ButtonSize.height()),
                                 ButtonSize));
    okButton_->setDefault(true);
    // It is the cancel button as well: Esc, like Enter, closes the window.
    connect(okButton_, &QPushButton::clicked, this, &TAboutForm::accept);

    logoImage_ = new TClickLabel(this);
    logoImage_->setObjectName(QStringLiteral("LogoImage"));
    logoImage_->setPixmap(Pictures::MakerLogo());
    logoImage_->adjustSize();
    // Centres the logo on the OK button's height, so the button must have its geometry and the
    // logo its size by now. The button's middle is at y 203; a logo 30 high would start at 188.
    logoImage_->move(Margin, okButton_->geometry().center().y() - logoImage_->height() / 2);
    logoImage_->setToolTip(QStringLiteral("Visit our site!"));
    // Gives the logo a way in for the keyboard. It emits the label's own clicked signal, so both
    // ways run through the connection below.
    TKeyboardButton::Make(
        logoImage_, TKeyboardButton::Kind::Link, QStringLiteral("Korvane web site"),
        QStringLiteral("Opens the web site of Korvane, the maker of Tasklume, in your browser"),
        [this] { emit logoImage_->clicked(); });
    connect(logoImage_, &TClickLabel::clicked, this, &TAboutForm::LogoImageClick);
}

void TAboutForm::ShowAbout() {
    ShowModal();
}

void TAboutForm::FormShow() {
    // Looked up when the window is shown and not in the constructor, because the setting may have
    // changed since. An empty address means there is no page to open.
    SetLinkUsable(logoImage_,
                  !WebPageAddress(files_.Settings().WebSite(), TWebPage::HomePage).isEmpty());
    okButton_->setFocus();
    TPlainDialog::FormShow();
}

void TAboutForm::LogoImageClick() {
    OpenWebPage(shell_, files_.Settings().WebSite(), TWebPage::HomePage);
}
