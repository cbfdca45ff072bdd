#pragma once

#include "data/TaskRepeat.h"
#include "data/ToDoU.h"

#include <QDate>
#include <QObject>
#include <deque>
#include <optional>

class TClock;

// Finishing a task, the same from every window that offers it (the list's
// check box, "Mark as Finished", the task editor, a yellow note, the
// reminder window): a repeating task moves to its next occurrence and
// stays unfinished, any other task is marked finished.
//
// The latest moves are remembered until the list forgets them, so that
// unfinishing a task right after puts it back where it was, and the list
// shows the occurrence just finished as ticked.
class TTaskFinisher final : public QObject {
    Q_OBJECT

public:
    explicit TTaskFinisher(const TClock& clock, QObject* parent = nullptr);

    // Finishes the task today; gives the day it moved to, none when it is
    // now finished. Raises TError as the binding classes do.
    std::optional<QDate> Finish(const TXMLToDoType& task);
    // A task that moved to its next occurrence and has not changed since
    // goes back where it was; any other task is marked unfinished.
    void Unfinish(const TXMLToDoType& task);
    // Sets the task's finished state as a check box does.
    void SetFinished(const TXMLToDoType& task, bool finished);

    // The task moved to its next occurrence and is as that move left it.
    bool JustMoved(const TXMLToDoType& task) const;
    // The moves can no longer be put back (the list was built anew).
    void ForgetMoves();

    // The short line that tells where a task went: "Next: Mon 21 Dec".
    static QString NextLine(QDate nextDue);

signals:
    // The task was finished or unfinished, or moved: its row shows it anew.
    void changed(const TXMLToDoType& task);
    // A repeating task moved to its next occurrence, due `nextDue`.
    void occurrenceMoved(const TXMLToDoType& task, QDate nextDue);
    // A move was put back: the task is due on its old day again.
    void occurrenceRestored(const TXMLToDoType& task);

private:
    struct TMove {
        TXMLToDoType task;
        TFinishResult result;
    };
    const TMove* FindMove(const TXMLToDoType& task) const;

    const TClock& clock_;
    std::deque<TMove> moves_;
};
