#pragma once

#include <QString>

// Hands files, folders and web addresses to the desktop, which opens them
// with the user's application for their type. Failures are silent: the
// desktop shows its own message when it has one.
class TShell {
public:
    virtual ~TShell() = default;

    // Opens a file or folder. `parameters` is kept for the callers' sake:
    // the desktop opens documents without arguments.
    virtual void OpenDocument(const QString& path, const QString& parameters) = 0;
    // Opens a web address in the user's browser, or a local path like
    // OpenDocument.
    virtual void OpenUrl(const QString& target) = 0;
};
