#pragma once

#include "util/Error.h"

#include <QString>
#include <exception>

// Shows an error that no operation handled, in an error box; the program
// goes on with whatever changes were made before the error.
void ReportUnhandledError(const QString& message);

// Runs one operation and reports any error that escapes it, so that one
// failing step or command never takes the rest of the program down.
template <class Operation> void RunGuarded(Operation&& operation) {
    try {
        operation();
    } catch (const TError& error) {
        ReportUnhandledError(error.message());
    } catch (const std::exception& error) {
        ReportUnhandledError(QString::fromLocal8Bit(error.what()));
    }
}
