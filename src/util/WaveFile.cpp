/*
 * Decides whether a wave file can be played by walking the chunks at its start. The walk checks
 * the format chunk when it meets it and ends at the data chunk, so the format must come first. The
 * check of a file on disk reads a limited beginning into memory and runs the same walk on it.
 */
#include "util/WaveFile.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr int kRiffHeaderSize = 12;
constexpr int kChunkHeaderSize = 8;
constexpr int kPcmFormatSize = 16;
constexpr quint16 kPcm = 1;
// Headers before the data chunk are small; a file whose data chunk does
// not start within this much is not read further.
constexpr qint64 kHeaderLimit = 64 * 1024;

quint16 U16(const char* at) {
    return qFromLittleEndian<quint16>(at);
}
quint32 U32(const char* at) {
    return qFromLittleEndian<quint32>(at);
}

// The caller must have made sure that `size` bytes are present at `chunk`. The fields may be
// partly filled when this returns false, so the caller clears them.
bool ReadFormatChunk(const char* chunk, quint32 size, TWaveFormat& format) {
    if (size < kPcmFormatSize || U16(chunk) != kPcm)
        return false;
    format.channels = U16(chunk + 2);
    // A rate above the int range turns negative here and is refused by the test for a positive
    // rate.
    format.sampleRate = int(U32(chunk + 4));
    format.bitsPerSample = U16(chunk + 14);
    const bool bitsPlayable =
        format.bitsPerSample == 8 || format.bitsPerSample == 16 || format.bitsPerSample == 32;
    return format.channels >= 1 && format.channels <= 8 && format.sampleRate > 0 &&
           format.sampleRate <= 384000 && bitsPlayable;
}

} // namespace

bool ReadWaveFormat(const QByteArray& bytes, TWaveFormat& format) {
    format = {};
    const char* data = bytes.constData();
    const qint64 size = bytes.size();
    if (size < kRiffHeaderSize || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    bool haveFormat = false;
    // Kept in 64 bits, so adding a 32-bit chunk size cannot wrap and send the walk backwards.
    qint64 at = kRiffHeaderSize;
    while (at + kChunkHeaderSize <= size) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 chunkSize = U32(data + at + 4);
        const qint64 body = at + kChunkHeaderSize;
        // The size of the data chunk is not checked, since `bytes` may hold only the beginning of
        // the file.
        if (id == "data")
            return haveFormat;
        if (id == "fmt ") {
            // A second format chunk, one cut short or one that cannot be played ends the walk, and
            // the format is cleared below.
            if (haveFormat || body + chunkSize > size ||
                !ReadFormatChunk(data + body, chunkSize, format))
                break;
            haveFormat = true;
        }
        // Chunks are padded to an even size.
        at = body + qint64(chunkSize) + (chunkSize & 1);
    }
    format = {};
    return false;
}

bool IsPlayableWaveFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TWaveFormat format;
    return ReadWaveFormat(file.read(kHeaderLimit), format);
}
