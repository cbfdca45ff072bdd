/*
 * Merges two versions of a task with set operations on field masks, starting from the local values
 * and copying over what only the remote side changed.
 */
#include "sync/FieldMerge.h"

namespace FieldMerge {

TMergeResult Merge(const std::optional<TTaskValues>& base, const TTaskValues& local,
                   const TTaskValues& remote) {
    const TTaskFields apart = TaskFields::Differing(local, remote);
    TMergeResult result;
    result.changedLocally = base ? TaskFields::Differing(*base, local) : apart;
    result.changedRemotely = base ? TaskFields::Differing(*base, remote) : apart;
    // Without `apart`, the same change made on both sides would count as a conflict.
    result.conflicts = result.changedLocally & result.changedRemotely & apart;

    result.merged = local;
    TaskFields::Copy(result.merged, remote, result.changedRemotely & ~result.changedLocally);
    return result;
}

} // namespace FieldMerge
