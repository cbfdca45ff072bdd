#include "sync/TaskSync.h"

#include "sync/VTodoMapping.h"

namespace TaskSync {

TTaskSyncStep Sync(const std::optional<TTaskValues>& base, const TTaskValues& local,
                   TICalendarObject& object, const QDateTime& now) {
    TTaskSyncStep step;
    step.merge = FieldMerge::Merge(base, local, VTodoMapping::Read(object));
    step.upload = bool(VTodoMapping::Write(object, step.merge.merged, now));
    step.agreed = VTodoMapping::Read(object);
    step.toLocal = TaskFields::Differing(local, step.agreed);
    return step;
}

} // namespace TaskSync
