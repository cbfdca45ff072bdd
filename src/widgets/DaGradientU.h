#pragma once

#include <QColor>
#include <QWidget>

// A two-colour linear gradient, drawn one line per pixel column (or row)
// each time it is painted.
class TDaGradient : public QWidget {
    Q_OBJECT

public:
    explicit TDaGradient(QWidget* parent = nullptr);

    QColor ColorStart() const { return colorStart_; }
    void SetColorStart(const QColor& color);
    QColor ColorEnd() const { return colorEnd_; }
    void SetColorEnd(const QColor& color);
    // True: the colours change from left to right; false: from top to bottom.
    bool IsHorizontal() const { return isHorizontal_; }
    void SetIsHorizontal(bool isHorizontal);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colorStart_;
    QColor colorEnd_;
    bool isHorizontal_ = true;
};
