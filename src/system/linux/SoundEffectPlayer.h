#pragma once

#include "system/SoundPlayer.h"

#include <memory>

class QSoundEffect;

// Plays wave files (16-bit PCM) through Qt Multimedia. Without an audio
// device nothing is heard and nothing fails.
class TSoundEffectPlayer final : public TSoundPlayer {
public:
    TSoundEffectPlayer();
    ~TSoundEffectPlayer() override;

    void PlaySoundFile(const QString& path) override;

private:
    std::unique_ptr<QSoundEffect> effect_;
};
