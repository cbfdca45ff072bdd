#pragma once

#include "system/Shell.h"

// The desktop's own opener (xdg-open through Qt). A path always travels
// as a file URL, so it can never be taken for an option or a command; a
// relative path means the file it would to a shell started here.
class TDesktopShell final : public TShell {
public:
    void OpenDocument(const QString& path, const QString& parameters) override;
    // Addresses with a web, mail or file scheme go to the desktop as they
    // are, when well formed; any other text is a path.
    void OpenUrl(const QString& target) override;
};
