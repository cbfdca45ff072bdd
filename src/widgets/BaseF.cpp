#include "widgets/BaseF.h"

#include "widgets/ColorMath.h"
#include "widgets/DaColors.h"
#include "widgets/WindowUtils.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace {

const QSize DesignSize(403, 341);
constexpr TColor OutlineColor = MakeColor(21, 50, 92);
constexpr TColor BandTopColor = MakeColor(125, 167, 226);
constexpr TColor BandBottomColor = MakeColor(64, 112, 188);
constexpr TColor BandEdgeColor = MakeColor(36, 74, 138);

QPointer<QWidget> TheMainForm;

// The header's background: a blue band, lighter at the top, closed by a
// darker bottom row.
class THeaderBand final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient band(0, 0, 0, height() - 1);
        band.setColorAt(0, ToQColor(BandTopColor));
        band.setColorAt(1, ToQColor(BandBottomColor));
        painter.fillRect(0, 0, width(), height() - 1, band);
        painter.fillRect(0, height() - 1, width(), 1, ToQColor(BandEdgeColor));
    }
};

QLabel* MakeHeaderLabel(QWidget* parent, QPoint position, const QString& text, bool bold) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Georgia"));
    font.setPixelSize(15);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->move(position);
    label->setText(text);
    label->adjustSize();
    return label;
}

} // namespace

TBaseForm::TBaseForm(QWidget* parent) : QDialog(parent) {
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(DesignSize);

    headerPanel_ = new QWidget(this);
    headerImg_ = new THeaderBand(headerPanel_);
    image3_ = new QLabel(headerPanel_);
    image3_->setGeometry(11, 12, 33, 33);
    image3_->setAlignment(Qt::AlignCenter);
    titleLabel_ = MakeHeaderLabel(headerPanel_, {64, 12}, QStringLiteral("Header Title"), true);
    subTitleLabel_ = MakeHeaderLabel(headerPanel_, {73, 28},
                                     QStringLiteral("This is the header's subtitle"), false);
    body_ = new QWidget(this);

    for (QWidget* handle :
         {headerImg_, static_cast<QWidget*>(image3_), static_cast<QWidget*>(titleLabel_),
          static_cast<QWidget*>(subTitleLabel_)})
        handle->installEventFilter(this);
    LayOutFrame();
}

void TBaseForm::SetMainForm(QWidget* mainForm) {
    TheMainForm = mainForm;
}

QWidget* TBaseForm::MainForm() {
    return TheMainForm;
}

QString TBaseForm::Title() const {
    return titleLabel_->text();
}

void TBaseForm::SetTitle(const QString& title) {
    titleLabel_->setText(title);
    titleLabel_->adjustSize();
}

QString TBaseForm::SubTitle() const {
    return subTitleLabel_->text();
}

// The subtitle says what the dialog is for; screen readers read it as the
// dialog's description.
void TBaseForm::SetSubTitle(const QString& subTitle) {
    subTitleLabel_->setText(subTitle);
    subTitleLabel_->adjustSize();
    setAccessibleDescription(subTitle);
}

void TBaseForm::SetIcon(const QPixmap& icon) {
    image3_->setPixmap(icon);
}

void TBaseForm::BringForward() {
    if (isActiveWindow() && !isMinimized())
        return;
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    QApplication::alert(this);
}

void TBaseForm::FormShow() {
    if (const QWidget* mainForm = MainForm()) {
        CenterOverMainForm(mainForm, this);
        return;
    }
    const TRect workArea = WorkArea();
    setGeometry(QRect(CenteredPosition(workArea, size(), workArea), size()));
}

void TBaseForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous showings (a restore by the window system) are not the
    // program showing the dialog.
    if (!event->spontaneous())
        FormShow();
}

void TBaseForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), SystemButtonFace());
    painter.setPen(ToQColor(OutlineColor));
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void TBaseForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOutFrame();
}

void TBaseForm::LayOutFrame() {
    const int innerWidth = width() - 2;
    headerPanel_->setGeometry(1, 1, innerWidth, HeaderHeight);
    headerImg_->setGeometry(0, 0, innerWidth, HeaderHeight);
    body_->setGeometry(1, 1 + HeaderHeight, innerWidth, height() - HeaderHeight - 2);
}

bool TBaseForm::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->parentWidget() != headerPanel_)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        HeaderImgMouseDown(static_cast<QMouseEvent*>(event));
        return draggingByHeader_;
    case QEvent::MouseMove:
        HeaderMouseMove(static_cast<QMouseEvent*>(event));
        return draggingByHeader_;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            draggingByHeader_ = false;
        return false;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// Dialogs are never maximised, so unlike the main window's title strip the
// header moves the dialog whatever its state.
void TBaseForm::HeaderImgMouseDown(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    draggingByHeader_ = true;
    lastDragPos_ = event->globalPosition().toPoint();
}

void TBaseForm::HeaderMouseMove(QMouseEvent* event) {
    if (!draggingByHeader_)
        return;
    if (!(event->buttons() & Qt::LeftButton)) {
        draggingByHeader_ = false;
        return;
    }
    const QPoint globalPos = event->globalPosition().toPoint();
    move(pos() + (globalPos - lastDragPos_));
    lastDragPos_ = globalPos;
}
