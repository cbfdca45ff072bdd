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

} // namespace

namespace TaskSync {

TTaskSyncStep Sync(const std::optional<TTaskValues>& base, const TTaskValues& local,
                   TICalendarObject& object, const QDateTime& now) {
    const TMergeResult merge = FieldMerge::Merge(base, local, VTodoMapping::Read(object));
    TraceMerge(object, merge);
    TTaskSyncStep step;
    step.upload = bool(VTodoMapping::Write(object, merge.merged, now));
    step.agreed = VTodoMapping::Read(object);
    step.toLocal = TaskFields::Differing(local, step.agreed);
    return step;
}

} // namespace TaskSync
