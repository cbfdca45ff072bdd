#pragma once

#include <QWidget>

class TDaRollover;

// The main window's own title strip: the title pictures, by which the
// window is moved and toggled to full screen, and the hide button.
class TTitleStrip final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 23;

    explicit TTitleStrip(QWidget* parent);

    TDaRollover* HideButton() const { return hideButton_; }
    // Says where the hide button puts the window: away to the tray icon,
    // or down to the task bar where the desktop has no tray.
    void ShowWhereHideGoes(bool toTray);

signals:
    // The left button went down on the title pictures.
    void movePressed(QPoint globalPos);
    void doubleClicked();
    void hideClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TDaRollover* hideButton_ = nullptr;
};
