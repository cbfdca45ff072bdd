/*
 * Builds the task area and routes the mouse presses on it. A chooser gathers presses on its
 * labels, presses on its own surface and the keyboard into one signal, activated(), and PopupBelow
 * places a menu under it. The task panel stacks the choosers above the list and appends the tab
 * strip later. The empty-list panel and the passing line are children of the list outside any
 * layout, so they are placed by hand whenever the list or the panel is resized.
 */
#include "ui/main/TaskListPanel.h"

#include "ui/main/TaskListView.h"
#include "widgets/ColorMath.h"
#include "widgets/DaColors.h"
#include "widgets/KeyboardButton.h"
#include "widgets/PlainLabel.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr TColor kMediumGrey = MakeColor(160, 160, 160);
// Long enough to read, short enough not to cover a row for long.
constexpr int kPassingLineMs = 6000;

} // namespace

TChooserPanel::TChooserPanel(const QString& caption, const QString& hint,
                             const QString& description, QWidget* parent)
    : TDaPanel(parent) {
    SetColor(ToQColor(kCream));
    SetShowBorder(true);
    SetBorderColor(ToQColor(kMediumGrey));
    setToolTip(hint);
    setCursor(Qt::PointingHandCursor);
    caption_ = MakePlainLabel(caption, this);
    value_ = MakePlainLabel(QString(), this);
    QFont bold = value_->font();
    bold.setBold(true);
    value_->setFont(bold);
    arrow_ = MakePlainLabel(QStringLiteral("\u25BE"), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    row->addWidget(caption_);
    // The value takes all spare width, which keeps the arrow at the right edge.
    row->addWidget(value_, 1);
    row->addWidget(arrow_);
    for (QLabel* part : {caption_, value_, arrow_}) {
        part->setToolTip(hint);
        // The labels cover much of the panel, so their presses are caught here and treated as
        // presses on the panel.
        part->installEventFilter(this);
    }
    TKeyboardButton::Make(this, TKeyboardButton::Kind::MenuButton, caption, description,
                          [this] { emit activated(); });
}

QString TChooserPanel::Value() const {
    // The label's text is the only place the value is kept.
    return value_->text();
}

// Screen readers read the panel as it shows: "Sort By: Subject".
void TChooserPanel::SetValue(const QString& value) {
    value_->setText(value);
    // Name and label change together here; text set directly through ValueLabel() would leave the
    // name behind.
    setAccessibleName(caption_->text() + QLatin1Char(' ') + value);
}

void TChooserPanel::PopupBelow(QMenu* menu) {
    // popup() returns at once, so the menu must live on after this call. For a panel 24 pixels
    // high the menu opens at its local point (0, 24).
    menu->popup(mapToGlobal(QPoint(0, height())));
}

bool TChooserPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit activated();
        // Ends the press at the label. Passed on to the panel, it could emit activated() a second
        // time.
        return true;
    }
    return TDaPanel::eventFilter(watched, event);
}

void TChooserPanel::mousePressEvent(QMouseEvent* event) {
    TDaPanel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit activated();
}

TTaskListPanel::TTaskListPanel(QWidget* parent) : TDaPanel(parent) {
    setObjectName(QStringLiteral("DaMainPanel"));
    SetColor(Qt::white);

    sortBy_ =
        new TChooserPanel(QStringLiteral("Sort By:"), QStringLiteral("Sort tasks by..."),
                          QStringLiteral("Chooses the column the task list is sorted by"), this);
    sortBy_->setObjectName(QStringLiteral("DaSortByPanel"));
    sortBy_->ValueLabel()->setObjectName(QStringLiteral("SortByDropDown"));
    category_ = new TChooserPanel(
        QStringLiteral("Category:"), QStringLiteral("Filter tasks by selected category"),
        QStringLiteral("Chooses the category whose tasks the list shows, or all of them"), this);
    category_->setObjectName(QStringLiteral("DaCategoryPanel"));
    category_->ValueLabel()->setObjectName(QStringLiteral("CategoryDropDown"));
    for (QWidget* chooser : {static_cast<QWidget*>(sortBy_), static_cast<QWidget*>(category_)})
        chooser->installEventFilter(this);

    // Created before the empty-list panel and the passing line, which take it as their parent.
    list_ = new TTaskListView(this);

    noTasks_ = new TDaPanel(list_);
    noTasks_->setObjectName(QStringLiteral("NoTasksPanel"));
    noTasks_->SetColor(Qt::white);
    noTasksLabel_ = MakePlainLabel(QString(), noTasks_);
    noTasksLabel_->setObjectName(QStringLiteral("NoTasksLabel"));
    noTasksLabel_->setAlignment(Qt::AlignCenter);
    noTasksLabel_->setWordWrap(true);
    auto* centre = new QVBoxLayout(noTasks_);
    centre->setContentsMargins(20, 20, 20, 20);
    centre->addWidget(noTasksLabel_);
    // The label fills most of the panel, so both are watched for double clicks.
    noTasks_->installEventFilter(this);
    noTasksLabel_->installEventFilter(this);
    noTasks_->hide();
    CreatePassingLine();
    // The list can change size while the panel does not, as when SetTabStrip takes some of its
    // height.
    connect(list_, &TTaskListView::resized, this, &TTaskListPanel::PlaceEmptyListPanel);

    auto* choosers = new QHBoxLayout;
    choosers->setContentsMargins(4, 4, 4, 4);
    choosers->setSpacing(6);
    choosers->addWidget(sortBy_, 1);
    choosers->addWidget(category_, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addLayout(choosers);
    // The only stretch in the column, so the list gets all the height that the choosers and the
    // tab strip leave.
    column->addWidget(list_, 1);
}

void TTaskListPanel::SetTabStrip(QWidget* strip) {
    // The constructor installs a QVBoxLayout, which the cast relies on. The strip is appended
    // after the list, so a second call would add another strip below the first.
    static_cast<QVBoxLayout*>(layout())->addWidget(strip);
}

bool TTaskListPanel::eventFilter(QObject* watched, QEvent* event) {
    const bool emptyPanel = watched == noTasks_ || watched == noTasksLabel_;
    // The press is reported but not consumed, so the watched widget still handles it.
    if (event->type() == QEvent::MouseButtonPress)
        emit pressed();
    if (emptyPanel && event->type() == QEvent::MouseButtonDblClick) {
        emit emptyListDoubleClicked();
        // Stops a double click on the label from going on to the panel around it, which is watched
        // too and would emit the signal again.
        return true;
    }
    return TDaPanel::eventFilter(watched, event);
}

void TTaskListPanel::resizeEvent(QResizeEvent* event) {
    TDaPanel::resizeEvent(event);
    PlaceEmptyListPanel();
}

void TTaskListPanel::PlaceEmptyListPanel() {
    // The panel is a child of the list, so the list's own rect() covers it completely.
    noTasks_->setGeometry(list_->rect());
    PlacePassingLine();
}

void TTaskListPanel::CreatePassingLine() {
    passingLine_ = MakePlainLabel(QString(), list_);
    passingLine_->setObjectName(QStringLiteral("PassingLine"));
    // Without a filled background the rows would show through the text.
    passingLine_->setAutoFillBackground(true);
    QPalette palette = passingLine_->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 225));
    palette.setColor(QPalette::WindowText, Qt::black);
    passingLine_->setPalette(palette);
    passingLine_->setFrameShape(QFrame::Box);
    passingLine_->setMargin(3);
    passingLine_->hide();
    passingLineTimer_ = new QTimer(this);
    passingLineTimer_->setSingleShot(true);
    passingLineTimer_->setInterval(kPassingLineMs);
    connect(passingLineTimer_, &QTimer::timeout, passingLine_, &QWidget::hide);
}

void TTaskListPanel::ShowPassingLine(const QString& text) {
    // The text comes first because the size and the place both follow from it.
    passingLine_->setText(text);
    passingLine_->setAccessibleName(text);
    passingLine_->adjustSize();
    PlacePassingLine();
    passingLine_->show();
    // Puts the line above the empty-list panel, its sibling, which may cover the whole list.
    passingLine_->raise();
    // Starting a running timer restarts it: a second text shown after 4 seconds stays until 10
    // seconds after the first.
    passingLineTimer_->start();
    // Screen readers hear it as it comes, as they would a status line.
    QAccessibleEvent changed(passingLine_, QAccessible::NameChanged);
    // Sent after setAccessibleName, so that a reader asking for the name gets the new text.
    QAccessible::updateAccessibility(&changed);
}

// In the lower right corner of the list, clear of its scroll bar.
void TTaskListPanel::PlacePassingLine() {
    // Placing the empty-list panel also comes here, so the line may not have been created yet.
    if (!passingLine_)
        return;
    // The viewport leaves out the scroll bars, and its geometry is in the list's coordinates, as
    // the label's is.
    const QRect area = list_->viewport()->geometry();
    const QSize size = passingLine_->sizeHint();
    // With a viewport of 300 by 200 at the origin, right() is 299 and bottom() is 199, so a label
    // of 100 by 20 goes to (193, 173).
    passingLine_->setGeometry(area.right() - size.width() - 6, area.bottom() - size.height() - 6,
                              size.width(), size.height());
}
