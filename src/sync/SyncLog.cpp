#include "sync/SyncLog.h"

// The trace is its debug messages, shown only when the user asks for them.
Q_LOGGING_CATEGORY(SyncTrace, "tasklume.sync", QtInfoMsg)
