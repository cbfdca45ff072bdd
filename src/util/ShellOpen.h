#pragma once

#include <QString>

// Hands a file or folder to the desktop, which opens it with the user's
// application for its type. `parameters` is accepted for the callers'
// sake and unused: the desktop opens documents without arguments. The path
// always travels as a file URL, so it can never be taken for an option or
// a command. Failures are silent.
void OpenDocument(const QString& path, const QString& parameters = {});

// Opens a web address in the user's browser, or a local path like
// OpenDocument. Failures are silent.
void OpenUrl(const QString& target);
