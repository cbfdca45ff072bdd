#pragma once

#include "system/SoundPlayer.h"

#include <QStringList>

// A sound player that only notes what it was asked to play.
class TRecordingSound final : public TSoundPlayer {
public:
    void PlaySoundFile(const QString& path) override { played << path; }

    QStringList played;
};
