#pragma once

#include <QString>

// Plays wave files without waiting for them.
class TSoundPlayer {
public:
    virtual ~TSoundPlayer() = default;

    // Returns at once. A sound still playing from an earlier call stops
    // and this one starts; a file that is missing or cannot be played
    // gives silence.
    virtual void PlaySoundFile(const QString& path) = 0;
};
