/*
 * Passes errors caught by RunGuarded on to the plain error box.
 */
#include "ui/common/GuardedCommand.h"

#include "ui/common/MessageBoxes.h"

void ReportUnhandledError(const QString& message) {
    ShowError(message);
}
