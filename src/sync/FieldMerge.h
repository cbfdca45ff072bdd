#pragma once

#include "sync/TaskValues.h"

#include <optional>

// The outcome of merging one task's local and remote values against the
// copy both sides last agreed on.
struct TMergeResult {
    TTaskValues merged;
    TTaskFields changedLocally;  // local differs from the agreed copy
    TTaskFields changedRemotely; // remote differs from the agreed copy
    TTaskFields conflicts;       // changed on both sides to different values: local kept
};

namespace FieldMerge {

// Merges field by field: a field changed on one side only takes that side's
// value; a field changed on both sides keeps the local value. Without an
// agreed copy (a first sync) every field in which the two differ counts as
// changed on both sides.
TMergeResult Merge(const std::optional<TTaskValues>& base, const TTaskValues& local,
                   const TTaskValues& remote);

} // namespace FieldMerge
