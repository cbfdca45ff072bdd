#pragma once

#include "reminders/NotePlaces.h"

class TWindowPlacement;

// Keeps where the notes of each task were left with the windows' saved
// places, under "<product key>\YellowNotes\<task key>", size and position
// alike. Where the desktop places windows itself nothing is kept.
class TStoredNotePlaces final : public TNotePlaces {
public:
    TStoredNotePlaces(TWindowPlacement& placement, QString productKey);

    void Restore(const QString& taskKey, QWidget* note) override;
    void Keep(const QString& taskKey, QWidget* note) override;

private:
    QString KeyOf(const QString& taskKey) const;

    TWindowPlacement& placement_;
    QString productKey_;
};
