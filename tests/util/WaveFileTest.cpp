/*
 * Builds small RIFF files in memory and checks which of them count as playable. The helpers nest:
 * numbers go into a format body, bodies into chunks, and chunks into a file, so one row can leave
 * out, reorder or cut a part. A last test runs the check on real paths.
 */
#include "support/TestFiles.h"
#include "util/WaveFile.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// RIFF stores numbers in little-endian order, so the bytes are written that way whatever the host
// uses.
QByteArray U16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}
QByteArray U32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}
// The size field counts the body without the padding byte that follows an odd length. The body
// "odd" has size 3 but takes 4 bytes after the header, and a reader that forgets this misses the
// next chunk.
QByteArray Chunk(const QByteArray& id, const QByteArray& body) {
    QByteArray chunk = id + U32(quint32(body.size())) + body;
    if (body.size() % 2)
        chunk += '\0';
    return chunk;
}
// Gives the 16-byte body of a PCM format chunk. For one channel at 22050 Hz with 16 bits, the
// derived fields are 44100 bytes per second and 2 bytes per sample frame.
QByteArray Format(quint16 kind, quint16 channels, quint32 rate, quint16 bits) {
    return U16(kind) + U16(channels) + U32(rate) + U32(rate * channels * bits / 8) +
           U16(quint16(channels * bits / 8)) + U16(bits);
}
QByteArray Wave(const QByteArray& chunks) {
    // The extra 4 bytes are the word "WAVE", which the RIFF size includes.
    return "RIFF" + U32(quint32(chunks.size() + 4)) + "WAVE" + chunks;
}

const QByteArray kPcm16 = Format(1, 1, 22050, 16);
const QByteArray kSamples = QByteArray(64, '\x10');

struct WaveCase {
    const char* name;
    QByteArray bytes;
    bool playable;
};

// GoogleTest uses this to print a parameter; without it a failure would show the raw bytes of the
// struct.
void PrintTo(const WaveCase& c, std::ostream* out) {
    *out << c.name;
}

class WaveFiles : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveFiles, OnlyUncompressedPcmWithFormatBeforeDataIsPlayable) {
    TWaveFormat format;
    EXPECT_EQ(ReadWaveFormat(GetParam().bytes, format), GetParam().playable);
    // A refusal must leave 0 here even if a good format chunk came first, as in the NoData row.
    if (!GetParam().playable) {
        EXPECT_EQ(format.bitsPerSample, 0);
    }
}

// The data chunk may claim more bytes than are present, but the format chunk must be complete. In
// HugeChunkSize the chunk's body starts at offset 20, and 20 + 0xFFFFFFF0 would wrap to 4 in 32
// bits, sending the reader backwards. The row names become part of the test names, so they must be
// unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveFiles,
    ::testing::Values(
        WaveCase{"Pcm16", Wave(Chunk("fmt ", kPcm16) + Chunk("data", kSamples)), true},
        WaveCase{"Pcm8Stereo", Wave(Chunk("fmt ", Format(1, 2, 8000, 8)) + Chunk("data", kSamples)),
                 true},
        WaveCase{"OtherChunksAreSkippedWithTheirPadding",
                 Wave(Chunk("LIST", "odd") + Chunk("fmt ", kPcm16) + Chunk("fact", U32(32)) +
                      Chunk("data", kSamples)),
                 true},
        WaveCase{"DataMayRunPastWhatWasRead",
                 Wave(Chunk("fmt ", kPcm16)) + "data" + U32(1'000'000), true},
        WaveCase{"Empty", QByteArray(), false},
        WaveCase{"NotRiff", QByteArray(4096, '\x7f'), false},
        WaveCase{"RiffButNotWave", "RIFF" + U32(4) + "AVI ", false},
        WaveCase{"NoFormat", Wave(Chunk("data", kSamples)), false},
        WaveCase{"NoData", Wave(Chunk("fmt ", kPcm16)), false},
        WaveCase{"DataBeforeFormat", Wave(Chunk("data", kSamples) + Chunk("fmt ", kPcm16)), false},
        WaveCase{"Compressed", Wave(Chunk("fmt ", Format(2, 1, 22050, 4)) + Chunk("data", kSamples)),
                 false},
        WaveCase{"TwentyFourBits",
                 Wave(Chunk("fmt ", Format(1, 1, 44100, 24)) + Chunk("data", kSamples)), false},
        WaveCase{"NoChannels", Wave(Chunk("fmt ", Format(1, 0, 22050, 16)) + Chunk("data", kSamples)),
                 false},
        WaveCase{"NoRate", Wave(Chunk("fmt ", Format(1, 1, 0, 16)) + Chunk("data", kSamples)), false},
        WaveCase{"ShortFormatChunk", Wave(Chunk("fmt ", kPcm16.left(10)) + Chunk("data", kSamples)),
                 false},
        WaveCase{"FormatChunkCutOff", Wave("fmt " + U32(16) + kPcm16.left(6)), false},
        WaveCase{"HugeChunkSize", Wave("LIST" + U32(0xFFFFFFF0u) + "x" + Chunk("data", kSamples)),
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveFile, TheSuppliedBeepIsPlayableAndAFolderOrMissingFileIsNot) {
    TTestFolder folder;
    EXPECT_TRUE(IsPlayableWaveFile(folder.Write("Beep.wav", SuppliedFile("Beep.wav"))));
    EXPECT_FALSE(IsPlayableWaveFile(folder.Path("missing.wav")));
    EXPECT_FALSE(IsPlayableWaveFile(folder.Root()));
}

} // namespace
