#include "sync/TaskSync.h"

#include "sync/SyncLog.h"
#include "sync/VTodoMapping.h"

namespace {

// Which fields each side changed and which both did, for the trace; by the
// object's UID, never by the task's text.
void TraceMerge(const TICalendarObject& object, const TMergeResult& merge) {
    if (!SyncTrace().isDebugEnabled())
        return;
    const TICalendarComponent* task = object.Task();
    const TICalendarProperty* uid = task ? task->FindProperty("UID") : nullptr;
    qCDebug(SyncTrace).noquote() << "merge of" << (uid ? uid->Text() : QString())
                                 << "- changed here:" << TaskFields::Names(merge.changedLocally)
                                 << "there:" << TaskFields::Names(merge.changedRemotely)
                                 << "on both sides, this computer's kept:"
                                 << TaskFields::Names(merge.conflicts);
}

// A repeating task's reminder keeps its distance to the due day, as it does
// when an occurrence is finished here: an occurrence finished on the other
// side takes this side's reminder along to the next one. A reminder either
// side changed is left as the merge has it.
void KeepReminderWithMovedOccurrence(const std::optional<TTaskValues>& base,
                                     const TTaskValues& remote, TMergeResult& merge) {
    TTaskValues& merged = merge.merged;
    const TTaskFields taken = merge.changedRemotely & ~merge.changedLocally;
    const TTaskFields changed = merge.changedRemotely | merge.changedLocally;
    if (!base || base->repeat.isEmpty() || merged.repeat.isEmpty() ||
        !taken.testFlag(TTaskField::Due) || changed.testFlag(TTaskField::Reminder) || !base->due ||
        !remote.due || !merged.reminder.at)
        return;
    merged.reminder.at = merged.reminder.at->addDays(base->due->daysTo(*remote.due));
}

} // namespace

namespace TaskSync {

TTaskSyncStep Sync(const std::optional<TTaskValues>& base, const TTaskValues& local,
                   TICalendarObject& object, const QDateTime& now) {
    const TTaskValues remote = VTodoMapping::Read(object);
    TMergeResult merge = FieldMerge::Merge(base, local, remote);
    KeepReminderWithMovedOccurrence(base, remote, merge);
    TraceMerge(object, merge);
    TTaskSyncStep step;
    step.upload = bool(VTodoMapping::Write(object, merge.merged, now));
    step.agreed = VTodoMapping::Read(object);
    step.toLocal = TaskFields::Differing(local, step.agreed);
    return step;
}

} // namespace TaskSync
