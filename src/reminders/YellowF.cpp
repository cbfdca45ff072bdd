#include "reminders/YellowF.h"

#include "data/ValueForms.h"
#include "ui/common/Pictures.h"
#include "util/Error.h"
#include "util/TextLines.h"
#include "widgets/AccessibleNames.h"
#include "widgets/ClickLabel.h"
#include "widgets/DaPanelU.h"
#include "widgets/DaStickyFormU.h"
#include "widgets/KeyboardButton.h"
#include "widgets/PlainLabel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextCursor>
#include <algorithm>

namespace {

// Every note opens at the same place and size; controls anchored to the
// right or bottom edge keep their distance to it from this size on.
constexpr QSize DesignSize(294, 210);
constexpr QPoint DesignPosition(627, 421);
constexpr QSize SmallestSize(150, 80);

constexpr QColor NoteYellow(255, 255, 204);
constexpr QColor TitleBlue(88, 141, 172);
constexpr QColor RuleOlive(153, 153, 102);

constexpr Qt::Edges LeftTop = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges Sides = Qt::LeftEdge | Qt::RightEdge;

// Where a control designed at `design` goes when the note has `size`: a
// control anchored to both opposite edges stretches, one anchored to the
// right or bottom edge only keeps its distance to it.
QRect AnchoredRect(QRect design, Qt::Edges anchors, QSize size) {
    const int grownWidth = size.width() - DesignSize.width();
    const int grownHeight = size.height() - DesignSize.height();
    if (anchors & Qt::RightEdge) {
        if (anchors & Qt::LeftEdge)
            design.setWidth(design.width() + grownWidth);
        else
            design.translate(grownWidth, 0);
    }
    if (anchors & Qt::BottomEdge) {
        if (anchors & Qt::TopEdge)
            design.setHeight(design.height() + grownHeight);
        else
            design.translate(0, grownHeight);
    }
    return design;
}

// A shape of the design: a control that only paints itself.
class TShape final : public QWidget {
public:
    using TPaint = void (*)(QPainter& painter, QRect area);
    TShape(QWidget* parent, TPaint paint) : QWidget(parent), paint_(paint) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paint_(painter, rect());
    }

private:
    TPaint paint_;
};

// The note's paper: yellow, outlined so that the note stands apart from a
// light desktop behind it.
void PaintPaper(QPainter& painter, QRect area) {
    painter.fillRect(area, NoteYellow);
    painter.setPen(Qt::black);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

// The rule between the text and the due date: the lower edge of a box
// whose upper part lies under the text box.
void PaintRule(QPainter& painter, QRect area) {
    painter.setPen(RuleOlive);
    painter.drawLine(area.bottomLeft(), area.bottomRight());
}

QFont NoteFont() {
    // The design's font; where it is missing the nearest sans font stands in.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QString DueText(const QDate& due) {
    return QLocale().toString(due, QLocale::ShortFormat);
}

} // namespace

TYellowForm::TYellowForm(const TXMLToDoType& task)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), task_(task) {
    // Everything is read before anything is built, so a task that cannot be
    // read gives no half-made note.
    const QString subject = task.Subject();
    const QDate due = ValueForms::DateFromDayNumber(task.DueDate());
    QStringList lines;
    TextToLines(task.Description(), lines);

    setObjectName(QStringLiteral("YellowForm"));
    setWindowTitle(QStringLiteral("Note: ") + subject);
    setAccessibleName(windowTitle());
    setFont(NoteFont());
    setMinimumSize(SmallestSize);
    setGeometry(QRect(DesignPosition, DesignSize));

    BuildControls(subject, DueText(due));
    yellowMemo_->setPlainText(lines.join(QLatin1Char('\n')));
    shownText_ = yellowMemo_->toPlainText();
    yellowMemo_->setFocus();

    sticky_ = new TDaStickyForm(this);
    sticky_->setObjectName(QStringLiteral("DaStickyForm"));
    sticky_->SetThreshold(5);
    sticky_->SetAllowToLeaveScreen(false);
    sticky_->SetCanResize(true);

    // The text box keeps the Tab key for itself; these keys close the note
    // as a click on its close picture does.
    auto* closeKeys = new QShortcut(this);
    closeKeys->setKeys({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    connect(closeKeys, &QShortcut::activated, this, &TYellowForm::RequestClose);
    auto* finishKeys = new QShortcut(this);
    finishKeys->setKeys(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(finishKeys, &QShortcut::activated, this, &TYellowForm::RequestFinish);
}

TYellowForm::~TYellowForm() = default;

// Later controls lie on top of earlier ones: the text box covers the upper
// part of the rule, and the grip lies on everything.
void TYellowForm::BuildControls(const QString& subject, const QString& dueText) {
    auto* shape2 = new TShape(this, PaintPaper);
    shape2->setObjectName(QStringLiteral("Shape2"));
    Place(shape2, QRect(QPoint(0, 0), DesignSize), LeftTop | Qt::RightEdge | Qt::BottomEdge);

    auto* daPanel1 = new TDaPanel(this);
    daPanel1->setObjectName(QStringLiteral("DaPanel1"));
    daPanel1->SetColor(TitleBlue);
    daPanel1->SetShowBorder(true);
    daPanel1->SetBorderColor(Qt::black);
    Place(daPanel1, QRect(2, 2, 274, 15), LeftTop | Qt::RightEdge);

    titleLabel_ = MakePlainLabel(QLatin1Char(' ') + subject, daPanel1);
    titleLabel_->setObjectName(QStringLiteral("TitleLabel"));
    QPalette white = titleLabel_->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    titleLabel_->setPalette(white);
    titleLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long subject is cut off rather than widening the note.
    titleLabel_->setMinimumWidth(0);
    titleLabel_->installEventFilter(this);
    auto* titleFill = new QHBoxLayout(daPanel1);
    titleFill->setContentsMargins(0, 0, 0, 0);
    titleFill->addWidget(titleLabel_);

    auto* closeBtn = new TClickLabel(this);
    closeBtn->setObjectName(QStringLiteral("CloseBtn"));
    closeBtn->setPixmap(Pictures::NoteCloseButton());
    closeBtn->setCursor(Qt::PointingHandCursor);
    closeBtn->setToolTip(QStringLiteral("Close the note (Esc)"));
    Place(closeBtn, QRect(277, 2, 15, 15), Qt::TopEdge | Qt::RightEdge);
    connect(closeBtn, &TClickLabel::clicked, this, &TYellowForm::RequestClose);
    TKeyboardButton::Make(closeBtn, TKeyboardButton::Kind::Button, QStringLiteral("Close note"),
                          QStringLiteral("Closes the note and keeps its text in the task's notes"),
                          [this] { RequestClose(); });

    auto* shape1 = new TShape(this, PaintRule);
    shape1->setObjectName(QStringLiteral("Shape1"));
    Place(shape1, QRect(4, 186, 286, 8), Sides | Qt::BottomEdge);

    yellowMemo_ = new QPlainTextEdit(this);
    yellowMemo_->setObjectName(QStringLiteral("YellowMemo"));
    NameControl(yellowMemo_, QStringLiteral("Note text"),
                QStringLiteral("The task's notes; Esc or Ctrl+W closes the note and keeps them; "
                               "Ctrl+Enter marks the task finished"));
    yellowMemo_->setFrameShape(QFrame::NoFrame);
    QPalette paper = yellowMemo_->palette();
    paper.setColor(QPalette::Base, NoteYellow);
    paper.setColor(QPalette::Text, Qt::black);
    yellowMemo_->setPalette(paper);
    Place(yellowMemo_, QRect(4, 20, 286, 173), LeftTop | Qt::RightEdge | Qt::BottomEdge);

    // As wide as its text.
    dateLabel_ = MakePlainLabel(dueText, this, QPoint(4, 195));
    dateLabel_->setObjectName(QStringLiteral("DateLabel"));
    dateLabel_->setAccessibleDescription(QStringLiteral("Due date"));
    Place(dateLabel_, dateLabel_->geometry(), Qt::LeftEdge | Qt::BottomEdge);
    // The title keeps every button for moving the note; the date offers
    // what is done about the day.
    dateLabel_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dateLabel_, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { ShowFinishMenu(dateLabel_, at); });

    auto* sizeCorner = new QLabel(this);
    sizeCorner->setObjectName(QStringLiteral("SizeCorner"));
    sizeCorner->setPixmap(Pictures::NoteSizeGrip());
    sizeCorner->setAccessibleName(QStringLiteral("Resize grip"));
    sizeCorner->setAccessibleDescription(
        QStringLiteral("Drag it to make the note larger or smaller"));
    Place(sizeCorner, QRect(281, 197, 12, 12), Qt::RightEdge | Qt::BottomEdge);
}

void TYellowForm::Place(QWidget* control, QRect design, Qt::Edges anchors) {
    placements_.push_back({control, design, anchors});
    control->setGeometry(AnchoredRect(design, anchors, size()));
}

// Qt raises a tool window while showing it, before the window manager has
// framed it, and X11 reports that raise only later; Qt then reads the
// position of the frame before the manager has put the frame in place, and
// the note believes itself in the screen's corner while it stands at its
// place, so that its first drag would make it jump. Asking once more for
// its place, after the window system's first report, puts both in accord.
// Once only: a window manager that insists on another place keeps it; and
// not after the user has moved the note, whose place it then is.
void TYellowForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!awaitingPlaceReport_)
        return;
    if (!event->spontaneous()) {
        if (pos() != DesignPosition)
            awaitingPlaceReport_ = false;
        return;
    }
    awaitingPlaceReport_ = false;
    if (pos() != DesignPosition)
        move(DesignPosition);
}

void TYellowForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void TYellowForm::LayOut() {
    for (const TPlacement& placement : placements_)
        placement.Control->setGeometry(AnchoredRect(placement.Design, placement.Anchors, size()));
}

// The window system's close goes the way of the close picture, so that the
// text reaches the task; the list then hides the note.
void TYellowForm::closeEvent(QCloseEvent* event) {
    event->ignore();
    RequestClose();
}

// A left press on the title moves the note the program's own way, with
// edge snapping; the window system's move would bypass the snapping.
bool TYellowForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == titleLabel_ && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            sticky_->BeginMove(mouse->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

void TYellowForm::RequestClose() {
    if (open_)
        emit closeRequested(this);
}

void TYellowForm::RequestFinish() {
    if (open_ && !task_.IsNull())
        emit finishRequested(task_);
}

void TYellowForm::ShowFinishMenu(QWidget* control, QPoint at) {
    QMenu menu(this);
    QAction* finish = menu.addAction(QStringLiteral("Mark as &Finished"));
    finish->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    finish->setEnabled(!task_.IsNull());
    if (menu.exec(control->mapToGlobal(at)) == finish)
        RequestFinish();
}

bool TYellowForm::ShowsTask(const TXMLToDoType& task) const {
    return !task_.IsNull() && task_ == task;
}

QString TYellowForm::Text() const {
    return yellowMemo_->toPlainText();
}

void TYellowForm::HideForGood() {
    open_ = false;
    hide();
}

// Only what the user wrote in the note: a note left as it was must not take
// back the notes changed meanwhile in the editor or by the sync.
void TYellowForm::StoreText() const {
    if (!task_.IsNull() && Text() != shownText_)
        task_.SetDescription(Text());
}

void TYellowForm::Refresh() {
    if (task_.IsNull() || !open_)
        return;
    QString subject;
    QDate due;
    bool finished = false;
    QStringList lines;
    try {
        subject = task_.Subject();
        due = ValueForms::DateFromDayNumber(task_.DueDate());
        TextToLines(task_.Description(), lines);
    } catch (const TError&) {
        return; // it shows what it read last; the list reports the task
    }
    // A task file from before finishing was stored may lack the flag.
    const std::optional<std::string_view> completed = PresentText(task_.Element(), "Completed");
    finished = completed && *completed == "1";
    setWindowTitle(QStringLiteral("Note: ") + subject);
    setAccessibleName(windowTitle());
    titleLabel_->setText(QLatin1Char(' ') + subject);
    dateLabel_->setText(finished ? DueText(due) + QStringLiteral("  (finished)") : DueText(due));
    for (TPlacement& placement : placements_)
        if (placement.Control == dateLabel_)
            placement.Design.setWidth(dateLabel_->sizeHint().width()); // as wide as its text
    LayOut();
    // What the user typed here wins, as a change made here wins over the
    // sync's; it reaches the task when the note closes.
    if (Text() != shownText_)
        return;
    const QString text = lines.join(QLatin1Char('\n'));
    if (text == shownText_)
        return;
    const int cursor = yellowMemo_->textCursor().position();
    yellowMemo_->setPlainText(text);
    shownText_ = yellowMemo_->toPlainText();
    QTextCursor kept = yellowMemo_->textCursor();
    kept.setPosition(std::min(cursor, int(shownText_.size())));
    yellowMemo_->setTextCursor(kept);
}

void TYellowForm::ForgetTask() {
    task_ = TXMLToDoType();
}

TYellowList::TYellowList(QObject* parent) : QObject(parent) {}

TYellowList::~TYellowList() = default;

TYellowForm* TYellowList::CreateNote(const TXMLToDoType& task) {
    notes_.push_back(std::make_unique<TYellowForm>(task));
    TYellowForm* note = notes_.back().get();
    connect(note, &TYellowForm::closeRequested, this, &TYellowList::CloseNote);
    connect(note, &TYellowForm::finishRequested, this, &TYellowList::finishRequested);
    note->show();
    return note;
}

void TYellowList::CloseNote(TYellowForm* note) {
    note->HideForGood();
    note->StoreText();
    QCoreApplication::processEvents();
}

void TYellowList::CloseNotesOfTask(const TXMLToDoType& task) {
    const TXMLToDoType leaving = task;
    // Handling events while a note closes may make new notes; they are not
    // this call's concern, and the list may have grown, so go by position.
    const std::size_t count = notes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TYellowForm* note = notes_[i].get();
        if (!note->ShowsTask(leaving))
            continue;
        CloseNote(note);
        // The element is about to be freed; a handle kept to it could later
        // be written through, or mistaken for a new task in its place.
        note->ForgetTask();
    }
}

void TYellowList::RefreshOpenNotes() {
    for (const auto& note : notes_)
        note->Refresh();
}

void TYellowList::StoreOpenNoteTexts() {
    for (const auto& note : notes_) {
        if (note->IsOpen())
            note->StoreText();
    }
}
