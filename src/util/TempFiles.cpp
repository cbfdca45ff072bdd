#include "util/TempFiles.h"

#include "util/Error.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <unistd.h>

namespace {

// The user-interface thread and the update worker both draw names, so the
// generator is only ever touched with the lock held.
struct TSharedGenerator {
    std::mutex lock;
    std::mt19937 engine;
    bool seeded = false;
};

TSharedGenerator& Generator() {
    static TSharedGenerator generator;
    return generator;
}

void SeedFromClock(TSharedGenerator& generator) {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::seed_seq seed{static_cast<uint32_t>(now), static_cast<uint32_t>(now >> 32),
                       static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
    generator.engine.seed(seed);
    generator.seeded = true;
}

// Enough tries that only a full or hostile temporary folder exhausts them.
constexpr int MaxNameAttempts = 100;

} // namespace

void SeedRandomGenerator() {
    TSharedGenerator& generator = Generator();
    const std::lock_guard guard(generator.lock);
    SeedFromClock(generator);
}

int RandomBelow(int bound) {
    Q_ASSERT(bound > 0);
    if (bound <= 1)
        return 0;
    TSharedGenerator& generator = Generator();
    const std::lock_guard guard(generator.lock);
    if (!generator.seeded)
        SeedFromClock(generator);
    return std::uniform_int_distribution<int>(0, bound - 1)(generator.engine);
}

QString TempDirectory() {
    QString directory = QDir::tempPath();
    // Qt gives an empty path when TMPDIR names a folder that does not
    // exist; files would then land in the root folder.
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        directory = QStringLiteral("/tmp");
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return directory;
}

QString RandomLetters(int count) {
    QString letters;
    if (count <= 0)
        return letters;
    letters.reserve(count);
    for (int i = 0; i < count; ++i)
        letters += QChar(char16_t(64 + RandomBelow(26)));
    return letters;
}

QString TempFileName() {
    return TempDirectory() + RandomLetters(20);
}

QString CreateExclusiveFile(const std::function<QString()>& nameSource, QFile& file) {
    QString path;
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        path = nameSource();
        // O_EXCL refuses any existing name, a symbolic link included, so a
        // file planted under the name is never followed or overwritten.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            if (error == EEXIST)
                continue;
            throw TError(QStringLiteral("Could not create the temporary file %1: %2.")
                             .arg(QDir::toNativeSeparators(path), qt_error_string(error)));
        }
        if (file.isOpen())
            file.close();
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
            throw TError(QStringLiteral("Could not open the temporary file %1: %2.")
                             .arg(QDir::toNativeSeparators(path), file.errorString()));
        }
        return path;
    }
    throw TError(QStringLiteral("Could not find a free name for a temporary file; the last one "
                                "tried was %1.")
                     .arg(QDir::toNativeSeparators(path)));
}

QString CreateExclusiveTempFile(const QString& extension, QFile& file) {
    return CreateExclusiveFile([&extension] { return TempFileName() + extension; }, file);
}
