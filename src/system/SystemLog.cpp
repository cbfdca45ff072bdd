#include "system/SystemLog.h"

// The trace is its debug messages, shown only when the user asks for them.
Q_LOGGING_CATEGORY(SystemTrace, "tasklume.system", QtInfoMsg)
