#pragma once

#include "system/Shell.h"

#include <QStringList>

// A desktop that only notes what it was asked to open.
class TRecordingShell final : public TShell {
public:
    void OpenDocument(const QString& path, const QString&) override { opened << path; }
    void OpenUrl(const QString& target) override { opened << target; }

    QStringList opened;
};
