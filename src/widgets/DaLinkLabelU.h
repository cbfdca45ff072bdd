#pragma once

#include "widgets/ClickTracker.h"

#include <QColor>
#include <QLabel>

// A text label that behaves like a web link: hand cursor, and under the
// pointer its active colour and an underline. The text is always plain.
class TDaLinkLabel : public QLabel {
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

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetLook(const QColor& textColor, bool underlined);

    QColor colorNormal_ = Qt::black;
    QColor colorActive_ = Qt::black;
    TClickTracker clicks_;
};
