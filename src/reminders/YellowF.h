#pragma once

#include "data/ToDoU.h"

#include <QObject>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class TDaStickyForm;

// A yellow note: a small frameless window on the desktop that shows one
// task's subject as its title, the task's notes as editable text and the
// due date at the bottom. It is moved by its title bar, resized by its
// edges and its lower-right grip, and sticks to the work area's edges.
//
// Notes are made, closed and destroyed only by TYellowList, which writes a
// note's text back into its task. A closed note is hidden for good.
class TYellowForm final : public QWidget {
    Q_OBJECT

public:
    // Reads the task's subject, due date and notes; raises TError when one
    // of them cannot be read.
    explicit TYellowForm(const TXMLToDoType& task);
    ~TYellowForm() override;
    TYellowForm(const TYellowForm&) = delete;
    TYellowForm& operator=(const TYellowForm&) = delete;

    // The task the note shows; a null handle once the task has left the
    // document (see TYellowList::CloseNotesOfTask).
    TXMLToDoType Task() const { return task_; }
    // True when the note shows this very task (its element, not equal
    // field values).
    bool ShowsTask(const TXMLToDoType& task) const;
    bool IsOpen() const { return open_; }
    // What the note's text box holds now.
    QString Text() const;

signals:
    // The user asked to close the note: its close picture, Esc, Ctrl+W or
    // the window system's close.
    void closeRequested(TYellowForm* note);
    // The user marked the note's task finished: "Mark as Finished" on the
    // date's menu, or Ctrl+Enter.
    void finishRequested(const TXMLToDoType& task);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TYellowList;

    // A control and where the design puts it; the anchored edges keep their
    // distance to the window's edges when the window is resized.
    struct TPlacement {
        QWidget* Control;
        QRect Design;
        Qt::Edges Anchors;
    };

    void BuildControls(const QString& subject, const QString& dueText);
    void Place(QWidget* control, QRect design, Qt::Edges anchors);
    // Puts every control at its designed place for the note's size.
    void LayOut();
    void RequestClose();
    void RequestFinish();
    void ShowFinishMenu(QWidget* control, QPoint at);

    // Used by TYellowList only.
    void HideForGood();
    void StoreText() const;
    void ForgetTask();
    void Refresh();

    TXMLToDoType task_;
    bool open_ = true;
    // Until the window system first says where the note is, or the user
    // moves it (see moveEvent).
    bool awaitingPlaceReport_ = true;
    std::vector<TPlacement> placements_;

    QLabel* titleLabel_ = nullptr;
    QPlainTextEdit* yellowMemo_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QString shownText_; // the task's notes as the note last showed them
    TDaStickyForm* sticky_ = nullptr;
};

// The notes made during this run, in the order they were made, open or
// closed; the list owns them and destroys them all when it goes. Nothing
// about notes is stored: none comes back at the next start.
class TYellowList final : public QObject {
    Q_OBJECT

public:
    explicit TYellowList(QObject* parent = nullptr);
    // Destroys every note without writing its text into its task.
    ~TYellowList() override;
    TYellowList(const TYellowList&) = delete;
    TYellowList& operator=(const TYellowList&) = delete;

    // Makes a note of the task and shows it beside the other windows (not
    // modal); any number of notes may show one task. Raises TError, and
    // makes no note, when the task's fields cannot be read.
    TYellowForm* CreateNote(const TXMLToDoType& task);
    // Hides the note for good and writes its text, when the user changed
    // it, into its task's notes (in memory; the file follows at the next
    // save), then lets pending window events be handled once.
    void CloseNote(TYellowForm* note);
    // Closes every note of this very task, open or already closed, in the
    // order they were made. Call it right before the task leaves the
    // document: the notes then let go of the task, so that nothing they do
    // later can reach it.
    void CloseNotesOfTask(const TXMLToDoType& task);
    // Open notes show their tasks' subjects, due dates and notes anew, as
    // the sync changed them; a note whose text the user changed keeps it.
    void RefreshOpenNotes();
    // Writes the text of every open note the user changed into its task;
    // the notes stay open. For the program's regular end.
    void StoreOpenNoteTexts();

    int Count() const { return int(notes_.size()); }
    TYellowForm* Note(int index) const { return notes_.at(std::size_t(index)).get(); }

signals:
    // A note asked to finish its task; the list's owner finishes it.
    void finishRequested(const TXMLToDoType& task);

private:
    std::vector<std::unique_ptr<TYellowForm>> notes_;
};
