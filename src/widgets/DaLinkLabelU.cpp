#include "widgets/DaLinkLabelU.h"

#include <QMouseEvent>

TDaLinkLabel::TDaLinkLabel(QWidget* parent) : TDaLinkLabel(QString(), parent) {}

TDaLinkLabel::TDaLinkLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(false);
    QFont plain = font();
    plain.setBold(false);
    plain.setItalic(false);
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    setFont(plain);
    SetLook(colorNormal_, false);
}

QColor TDaLinkLabel::TextColor() const {
    return palette().color(QPalette::WindowText);
}

void TDaLinkLabel::SetLook(const QColor& textColor, bool underlined) {
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, textColor);
    setPalette(colors);
    QFont look = font();
    look.setUnderline(underlined);
    setFont(look);
}

void TDaLinkLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    SetLook(colorActive_, true);
}

void TDaLinkLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    SetLook(colorNormal_, false);
}

void TDaLinkLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (clicks_.Press(event))
        event->accept();
}

void TDaLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (clicks_.Release(event, rect())) {
        event->accept();
        emit clicked();
    }
}
