#pragma once

#include "widgets/ClickLabel.h"

#include <QColor>

// A text label that behaves like a web link: hand cursor, and under the
// pointer its active colour and an underline. The text is always plain.
class TDaLinkLabel : public TClickLabel {
    Q_OBJECT

public:
    explicit TDaLinkLabel(QWidget* parent = nullptr);
    explicit TDaLinkLabel(const QString& text, QWidget* parent = nullptr);

    // Both take effect at the next pointer enter or leave.
    QColor ColorNormal() const { return colorNormal_; }
    void SetColorNormal(const QColor& color) { colorNormal_ = color; }
    QColor ColorActive() const { return colorActive_; }
    void SetColorActive(const QColor& color) { colorActive_ = color; }

    QColor TextColor() const;

protected:
    // A press on the link is its own: it does not reach the window below.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetLook(const QColor& textColor, bool underlined);

    QColor colorNormal_ = Qt::black;
    QColor colorActive_ = Qt::black;
};
