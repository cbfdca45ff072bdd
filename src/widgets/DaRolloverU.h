#pragma once

#include "widgets/ClickTracker.h"

#include <QPixmap>
#include <QWidget>

// A picture button with separate pictures for its normal, hovered, pressed
// and disabled states. A picture of width 0 counts as none: the normal
// picture stands in for it.
class TDaRollover : public QWidget {
    Q_OBJECT

public:
    explicit TDaRollover(QWidget* parent = nullptr);

    const QPixmap& NormalPicture() const { return normalPicture_; }
    // Also shows the new picture as for the normal state.
    void SetNormalPicture(const QPixmap& picture);
    // These three show from the next state change on.
    const QPixmap& OverPicture() const { return overPicture_; }
    void SetOverPicture(const QPixmap& picture) { overPicture_ = picture; }
    const QPixmap& PushedPicture() const { return pushedPicture_; }
    void SetPushedPicture(const QPixmap& picture) { pushedPicture_ = picture; }
    const QPixmap& DisabledPicture() const { return disabledPicture_; }
    void SetDisabledPicture(const QPixmap& picture) { disabledPicture_ = picture; }

    const QPixmap& CurrentPicture() const { return currentPicture_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ChoosePicture(const QPixmap& requested);

    QPixmap normalPicture_;
    QPixmap overPicture_;
    QPixmap pushedPicture_;
    QPixmap disabledPicture_;
    QPixmap currentPicture_;
    TClickTracker clicks_;
};
