#pragma once

#include <QLoggingCategory>

// The trace of the desktop services: which ones the session lacks, for a
// bug report. Off by default; QT_LOGGING_RULES="tasklume.system.debug=true"
// turns it on.
Q_DECLARE_LOGGING_CATEGORY(SystemTrace)
