#include "widgets/DaLinkLabelU.h"

#include <QMouseEvent>

TDaLinkLabel::TDaLinkLabel(QWidget* parent) : TDaLinkLabel(QString(), parent) {}

TDaLinkLabel::TDaLinkLabel(const QString& text, QWidget* parent) : TClickLabel(parent) {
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
    connect(this, &TClickLabel::hovered, this,
            [this](bool over) { SetLook(over ? colorActive_ : colorNormal_, over); });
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

void TDaLinkLabel::mousePressEvent(QMouseEvent* event) {
    TClickLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        event->accept();
}
