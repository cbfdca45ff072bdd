#include "system/linux/SoundEffectPlayer.h"

#include "util/WaveFile.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

TSoundEffectPlayer::TSoundEffectPlayer() : effect_(std::make_unique<QSoundEffect>()) {}

TSoundEffectPlayer::~TSoundEffectPlayer() = default;

void TSoundEffectPlayer::PlaySoundFile(const QString& path) {
    effect_->stop();
    // The effect's decoder, once it has failed on a file, leaves the next
    // change of file waiting forever: only files it can play reach it.
    if (!QFileInfo(path).isFile() || !IsPlayableWaveFile(path))
        return;
    const QUrl source = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // The same file again is kept loaded and starts from its beginning.
    if (effect_->source() != source)
        effect_->setSource(source);
    effect_->play();
}
