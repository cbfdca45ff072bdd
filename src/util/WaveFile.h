#pragma once

#include <QByteArray>
#include <QString>

// The layout of a wave file that the sound player can play: RIFF/WAVE with
// an uncompressed PCM format chunk of 8, 16 or 32 bits and a data chunk.
// Anything else is refused before it reaches the audio decoder, which
// can be left stuck by a file it fails on.
struct TWaveFormat {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
};

// Reads the format of the wave file whose beginning (at least its headers
// up to the data chunk) is `bytes`; false, with an empty format, when it
// is not a wave file that can be played.
bool ReadWaveFormat(const QByteArray& bytes, TWaveFormat& format);

// The same for the file at `path`; reads only its headers.
bool IsPlayableWaveFile(const QString& path);
