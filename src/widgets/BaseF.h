#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QMouseEvent;
class QPixmap;

// The common frame of the program's dialogs: no system frame, a one-pixel
// dark-blue outline and a blue header band with an icon, a bold title and a
// subtitle, by which the dialog is dragged. Derived dialogs put their
// controls into Body(), set the texts and the icon, and set the caption the
// taskbar shows with setWindowTitle().
//
// Every showing centres the dialog over the main window (SetMainForm), or
// over the work area while there is none.
class TBaseForm : public QDialog {
    Q_OBJECT

public:
    explicit TBaseForm(QWidget* parent = nullptr);

    static void SetMainForm(QWidget* mainForm);
    static QWidget* MainForm();

    QString Title() const;
    void SetTitle(const QString& title);
    QString SubTitle() const;
    void SetSubTitle(const QString& subTitle);
    void SetIcon(const QPixmap& icon);

    // The client area below the header, inside the outline.
    QWidget* Body() const { return body_; }

    QWidget* HeaderPanel() const { return headerPanel_; }
    QWidget* HeaderImg() const { return headerImg_; }
    QLabel* Image3() const { return image3_; }
    QLabel* TitleLabel() const { return titleLabel_; }
    QLabel* SubTitleLabel() const { return subTitleLabel_; }

    static constexpr int HeaderHeight = 56;

protected:
    // Runs whenever the program shows the dialog. Dialogs that do their own
    // work on showing call this at the end of it.
    virtual void FormShow();
    // Brings a window that calls for the user back in front of them (a
    // reminder, once a second while it is open); one that already has the
    // user's attention is left alone, so that waiting on it costs nothing.
    void BringForward();

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HeaderImgMouseDown(QMouseEvent* event);
    void HeaderMouseMove(QMouseEvent* event);
    void LayOutFrame();

    QWidget* headerPanel_ = nullptr;
    QWidget* headerImg_ = nullptr;
    QLabel* image3_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* subTitleLabel_ = nullptr;
    QWidget* body_ = nullptr;

    bool draggingByHeader_ = false;
    QPoint lastDragPos_;
};
