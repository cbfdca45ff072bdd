/*
 * Finishes and unfinishes tasks, keeping a bounded list of repeat moves so that the latest one can
 * be undone. Finishing stores the task's state before and after the move; unfinishing restores the
 * former only while the task still matches the latter.
 */
#include "ui/common/TaskFinisher.h"

#include "util/Clock.h"

#include <QLocale>
#include <algorithm>

namespace {

// Enough for every row a user ticks in a row; older moves cannot be put back.
constexpr size_t kMovesKept = 256;

} // namespace

TTaskFinisher::TTaskFinisher(const TClock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {}

std::optional<QDate> TTaskFinisher::Finish(const TXMLToDoType& task) {
    const TFinishResult result = FinishTask(task, clock_.Today());
    emit changed(task);
    if (!result.nextDue)
        return std::nullopt;
    // Dropping the task's earlier move leaves at most one entry per task, so a search by task
    // finds its latest move.
    moves_.erase(std::remove_if(moves_.begin(), moves_.end(),
                                [&task](const TMove& move) { return move.task == task; }),
                 moves_.end());
    moves_.push_back({task, result});
    // One entry is added per call, so one removal is enough: the 257th pushes out the oldest.
    if (moves_.size() > kMovesKept)
        moves_.pop_front();
    emit occurrenceMoved(task, *result.nextDue);
    return result.nextDue;
}

void TTaskFinisher::Unfinish(const TXMLToDoType& task) {
    const auto move = std::find_if(moves_.begin(), moves_.end(),
                                   [&task](const TMove& each) { return each.task == task; });
    if (move != moves_.end() && OccurrenceStateOf(task) == move->result.after) {
        // Copied first, because erasing the entry invalidates the iterator.
        const TOccurrenceState before = move->result.before;
        moves_.erase(move);
        RestoreOccurrenceState(task, before);
        emit changed(task);
        emit occurrenceRestored(task);
        return;
    }
    // Reached with no remembered move, or when the task has changed since it.
    task.SetCompleted(false);
    emit changed(task);
}

void TTaskFinisher::SetFinished(const TXMLToDoType& task, bool finished) {
    if (finished)
        Finish(task);
    else
        Unfinish(task);
}

bool TTaskFinisher::JustMoved(const TXMLToDoType& task) const {
    const TMove* move = FindMove(task);
    return move && OccurrenceStateOf(task) == move->result.after;
}

void TTaskFinisher::ForgetMoves() {
    moves_.clear();
}

QString TTaskFinisher::NextLine(QDate nextDue) {
    return QStringLiteral("Next: %1").arg(QLocale().toString(nextDue, QStringLiteral("ddd d MMM")));
}

// The pointer leads into the deque, so use it before moves_ changes.
const TTaskFinisher::TMove* TTaskFinisher::FindMove(const TXMLToDoType& task) const {
    if (moves_.empty())
        return nullptr;
    const auto found = std::find_if(moves_.begin(), moves_.end(),
                                    [&task](const TMove& move) { return move.task == task; });
    return found == moves_.end() ? nullptr : &*found;
}
