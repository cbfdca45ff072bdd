#include "ui/dialogs/WelcomeF.h"

#include "data/DataFiles.h"
#include "system/TrayHost.h"
#include "ui/common/HelpWindow.h"
#include "ui/common/Pictures.h"
#include "widgets/DaColors.h"
#include "widgets/DaGradientU.h"
#include "widgets/DaLinkLabelU.h"
#include "widgets/KeyboardButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace {

constexpr QColor SkyBlue(166, 202, 240);
constexpr QColor Navy(0, 0, 128);

constexpr QSize BandSize(505, 57);
constexpr int IconSize = 32;
constexpr int IconToText = 8;
constexpr int SideMargin = 12;
constexpr int FirstRowTop = 70;
constexpr int RowStep = 38;
constexpr int RuleTop = 64;
constexpr int RuleBottom = 184;

// Where each link sits: its column (0 left, 1 right) and row. In the third
// row the numbers run the other way round: "Set Options" (6) stands left.
struct TLinkPlace {
    int Column;
    int Row;
    Pictures::WelcomePicture Picture;
};
constexpr std::array<TLinkPlace, 6> LinkPlaces = {{
    {0, 0, Pictures::WelcomePicture::StartUsing},
    {1, 0, Pictures::WelcomePicture::WebSite},
    {0, 1, Pictures::WelcomePicture::QuickTour},
    {1, 1, Pictures::WelcomePicture::Support},
    {1, 2, Pictures::WelcomePicture::Help},
    {0, 2, Pictures::WelcomePicture::Options},
}};

QFont LinkFont() {
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

} // namespace

TWelcomeForm::TWelcomeForm(TDataFiles& files, TShell& shell, const TTrayHost& tray, QWidget* parent)
    : TPlainDialog(QStringLiteral("Welcome"), ClientSize, ToQColor(kCream), parent), files_(files),
      shell_(shell), tray_(tray) {
    setObjectName(QStringLiteral("WelcomeForm"));
    CreateControls();
}

void TWelcomeForm::CreateControls() {
    daGradient1_ = new TDaGradient(this);
    daGradient1_->setObjectName(QStringLiteral("DaGradient1"));
    daGradient1_->setGeometry(QRect(QPoint(0, 0), BandSize));
    daGradient1_->SetColorStart(Qt::white);
    daGradient1_->SetColorEnd(SystemInactiveCaptionText());
    daGradient1_->SetIsHorizontal(true);
    auto* logo = new QLabel(daGradient1_);
    logo->setObjectName(QStringLiteral("LogoImage"));
    logo->setPixmap(Pictures::ProductLogo());
    logo->setAccessibleName(QStringLiteral("Tasklume"));
    logo->adjustSize();
    logo->move(10, (BandSize.height() - logo->height()) / 2);

    AddLink(1, QStringLiteral("Start Using Now!"),
            QStringLiteral("Closes the welcome window and goes to your task list"));
    AddLink(2, QStringLiteral("Visit Korvane Web Site"),
            QStringLiteral("Opens the Korvane web site in your browser"));
    AddLink(3, QStringLiteral("Start Quick Tour"),
            QStringLiteral("Opens the quick tour of Tasklume in the help window"));
    AddLink(4, QStringLiteral("Get Support On-Line"),
            QStringLiteral("Opens the Tasklume support forum in your browser"));
    AddLink(5, QStringLiteral("Get Help Now!"),
            QStringLiteral("Opens the Tasklume help at its contents"));
    AddLink(6, QStringLiteral("Set Options"), QStringLiteral("Opens the Options dialog"));
    LayOutLinks();

    connect(links_[0], &TDaLinkLabel::clicked, this, &TWelcomeForm::close);
    connect(links_[1], &TDaLinkLabel::clicked, this,
            [this] { OpenWebPage(shell_, files_.Settings().WebSite(), TWebPage::HomePage); });
    connect(links_[2], &TDaLinkLabel::clicked, this,
            [this] { emit helpTopicRequested(THelpWindow::kQuickTourTopic); });
    connect(links_[3], &TDaLinkLabel::clicked, this,
            [this] { OpenWebPage(shell_, files_.Settings().WebSite(), TWebPage::SupportForum); });
    connect(links_[4], &TDaLinkLabel::clicked, this,
            [this] { emit helpTopicRequested(THelpWindow::kStartTopic); });
    connect(links_[5], &TDaLinkLabel::clicked, this, &TWelcomeForm::optionsRequested);

    dontShowCheck_ = new QCheckBox(QStringLiteral("Don't show again"), this);
    dontShowCheck_->setObjectName(QStringLiteral("DontShowCheck"));
    dontShowCheck_->setAccessibleName(
        QStringLiteral("Don't show the welcome window when Tasklume starts"));
    dontShowCheck_->adjustSize();
    dontShowCheck_->move(SideMargin, ClientSize.height() - dontShowCheck_->height() - 6);
    connect(dontShowCheck_, &QCheckBox::clicked, this, &TWelcomeForm::DontShowCheckClick);

    // Right of the check box; a font wider than the room wraps it.
    noTrayNote_ = new QLabel(
        QStringLiteral("No tray on this desktop: Hide puts Tasklume on the task bar."), this);
    noTrayNote_->setObjectName(QStringLiteral("NoTrayNote"));
    QFont noteFont = noTrayNote_->font();
    noteFont.setPixelSize(11);
    noTrayNote_->setFont(noteFont);
    noTrayNote_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    noTrayNote_->setWordWrap(true);
    const int noteLeft = dontShowCheck_->geometry().right() + 1 + SideMargin;
    const int noteWidth = ClientSize.width() - SideMargin - noteLeft;
    const int noteHeight = noTrayNote_->heightForWidth(noteWidth);
    noTrayNote_->setGeometry(noteLeft,
                             dontShowCheck_->y() + (dontShowCheck_->height() - noteHeight) / 2,
                             noteWidth, noteHeight);
    noTrayNote_->hide();
    SetKeyboardOrder();
}

// The Tab key reads the links as the eye does, row by row, left to right.
void TWelcomeForm::SetKeyboardOrder() {
    QList<QWidget*> order;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            for (std::size_t i = 0; i < links_.size(); ++i)
                if (LinkPlaces.at(i).Row == row && LinkPlaces.at(i).Column == column)
                    order << links_.at(i);
    order << dontShowCheck_;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TWelcomeForm::AddLink(int number, const QString& text, const QString& description) {
    auto* link = new TDaLinkLabel(text, this);
    link->setObjectName(QStringLiteral("DaLinkLabel%1").arg(number));
    link->setFont(LinkFont());
    link->SetColorNormal(Navy);
    link->SetColorActive(SystemActiveCaption());
    TKeyboardButton::Make(link, TKeyboardButton::Kind::Link, text, description,
                          [link] { emit link->clicked(); });
    // A disabled link must not light up under the pointer.
    link->installEventFilter(this);
    link->adjustSize();
    ShowNormalLook(link);
    links_.at(number - 1) = link;

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("LinkIcon%1").arg(number));
    icon->setPixmap(Pictures::WelcomeIcon(LinkPlaces.at(number - 1).Picture));
    icon->resize(IconSize, IconSize);
    icons_.at(number - 1) = icon;
}

// The two columns share out the room the link texts leave, so the links fit
// whatever the width of the font the desktop offers for Verdana.
void TWelcomeForm::LayOutLinks() {
    std::array<int, 2> textWidth{};
    for (std::size_t i = 0; i < links_.size(); ++i) {
        int& widest = textWidth.at(LinkPlaces.at(i).Column);
        widest = std::max(widest, links_.at(i)->width());
    }
    const int blockWidth = IconSize + IconToText;
    const int spare =
        ClientSize.width() - 2 * SideMargin - 2 * blockWidth - textWidth[0] - textWidth[1];
    const int gap = std::max(spare / 2, 0);
    columnRuleX_ = SideMargin + blockWidth + textWidth[0] + gap;
    const std::array<int, 2> columnLeft = {SideMargin, columnRuleX_ + 1 + gap};

    for (std::size_t i = 0; i < links_.size(); ++i) {
        const TLinkPlace& place = LinkPlaces.at(i);
        const int left = columnLeft.at(place.Column);
        const int top = FirstRowTop + place.Row * RowStep;
        icons_.at(i)->move(left, top);
        TDaLinkLabel* link = links_.at(i);
        link->move(left + blockWidth, top + (IconSize - link->height()) / 2);
    }
}

void TWelcomeForm::ShowWelcomeOnce() {
    if (shownThisRun_)
        return;
    shownThisRun_ = true;
    ShowWelcomeWindow();
}

void TWelcomeForm::ShowWelcomeWindow() {
    ShowModal();
}

void TWelcomeForm::FormShow() {
    dontShowCheck_->setChecked(!files_.Settings().ShowWelcome());
    noTrayNote_->setVisible(!tray_.Available());
    UpdateWebLinks();
    TPlainDialog::FormShow();
}

void TWelcomeForm::UpdateWebLinks() {
    const QString webSite = files_.Settings().WebSite();
    SetLinkUsable(links_[1], !WebPageAddress(webSite, TWebPage::HomePage).isEmpty());
    SetLinkUsable(links_[3], !WebPageAddress(webSite, TWebPage::SupportForum).isEmpty());
    for (TDaLinkLabel* link : links_)
        ShowNormalLook(link);
}

// The link label gives every state of the control its colour alike, so a
// link that leads nowhere is greyed here like any disabled control.
void TWelcomeForm::ShowNormalLook(TDaLinkLabel* link) {
    QPalette colours = link->palette();
    colours.setColor(QPalette::Active, QPalette::WindowText, link->ColorNormal());
    colours.setColor(QPalette::Inactive, QPalette::WindowText, link->ColorNormal());
    colours.setColor(QPalette::Disabled, QPalette::WindowText,
                     QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    link->setPalette(colours);
    QFont font = link->font();
    font.setUnderline(false);
    link->setFont(font);
}

// The setting changes in memory at once; Data.xml gets it with the next
// save, so the choice holds from the next start.
void TWelcomeForm::DontShowCheckClick(bool checked) {
    files_.Settings().SetShowWelcome(!checked);
}

bool TWelcomeForm::eventFilter(QObject* watched, QEvent* event) {
    const bool pointer = event->type() == QEvent::Enter || event->type() == QEvent::Leave;
    if (pointer && watched->isWidgetType() && !static_cast<QWidget*>(watched)->isEnabled())
        return true;
    return TPlainDialog::eventFilter(watched, event);
}

void TWelcomeForm::paintEvent(QPaintEvent* event) {
    TPlainDialog::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(0, BandSize.height(), width(), 1, SkyBlue);
    painter.fillRect(columnRuleX_, RuleTop, 1, RuleBottom - RuleTop, SkyBlue);
}
