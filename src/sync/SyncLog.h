#pragma once

#include <QLoggingCategory>

// The trace of the sync: each run's phases, each request (method, address,
// status, time taken) and each conflict, for a bug report. Off by default;
// QT_LOGGING_RULES="tasklume.sync.debug=true" turns it on. It names tasks by
// UID and address only: never a password, an Authorization header or a
// task's text.
Q_DECLARE_LOGGING_CATEGORY(SyncTrace)
