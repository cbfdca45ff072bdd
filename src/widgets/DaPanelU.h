#pragma once

#include "widgets/ClickTracker.h"

#include <QColor>
#include <QWidget>

class QMouseEvent;

// A plain filled rectangle that can hold other controls, optionally
// outlined, and reports the pointer entering and leaving it.
class TDaPanel : public QWidget {
    Q_OBJECT

public:
    explicit TDaPanel(QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    bool ShowBorder() const { return showBorder_; }
    void SetShowBorder(bool showBorder);
    QColor BorderColor() const { return borderColor_; }
    void SetBorderColor(const QColor& color);

signals:
    void mouseEntered(TDaPanel* sender);
    // Any button; title strips start moving their window from here.
    void mousePressed(QMouseEvent* event);
    void mouseLeft(TDaPanel* sender);
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor color_;
    bool showBorder_ = false;
    QColor borderColor_ = Qt::black;
    TClickTracker clicks_;
};
