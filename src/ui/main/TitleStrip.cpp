#include "ui/main/TitleStrip.h"

#include "ui/common/Pictures.h"
#include "widgets/DaRolloverU.h"
#include "widgets/KeyboardButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// Where the stretched blue band starts under the title picture.
constexpr int kBlueBarLeft = 249;
constexpr int kHideButtonSize = 23;
} // namespace

TTitleStrip::TTitleStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TitleStrip"));
    setFixedHeight(kHeight);
    hideButton_ = new TDaRollover(this);
    hideButton_->setObjectName(QStringLiteral("DaRollover1"));
    hideButton_->resize(kHideButtonSize, kHideButtonSize);
    hideButton_->SetNormalPicture(Pictures::HideButton(Pictures::RolloverState::Normal));
    hideButton_->SetOverPicture(Pictures::HideButton(Pictures::RolloverState::Over));
    hideButton_->SetPushedPicture(Pictures::HideButton(Pictures::RolloverState::Pushed));
    hideButton_->setCursor(Qt::PointingHandCursor);
    connect(hideButton_, &TDaRollover::clicked, this, &TTitleStrip::hideClicked);
    TKeyboardButton::Make(hideButton_, TKeyboardButton::Kind::Button, QStringLiteral("Hide"),
                          QString(), [this] { emit hideClicked(); });
    ShowWhereHideGoes(true);
}

void TTitleStrip::ShowWhereHideGoes(bool toTray) {
    hideButton_->setToolTip(toTray ? QStringLiteral("Hide")
                                   : QStringLiteral("Hide to the task bar"));
    hideButton_->setAccessibleDescription(
        toTray ? QStringLiteral("Hides the window; the tray icon brings it back")
               : QStringLiteral("Minimises the window to the task bar; this desktop has no tray"));
}

void TTitleStrip::paintEvent(QPaintEvent*) {
    // Drawn for the screen the window is on now.
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    painter.drawPixmap(QRect(kBlueBarLeft, 0, width() - kBlueBarLeft, kHeight),
                       Pictures::TitleBlueBar(ratio));
    painter.drawPixmap(0, 0, Pictures::TitleBar(ratio));
}

void TTitleStrip::resizeEvent(QResizeEvent*) {
    hideButton_->move(width() - kHideButtonSize, 0);
}

void TTitleStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit movePressed(event->globalPosition().toPoint());
}

void TTitleStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
