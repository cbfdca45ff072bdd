#pragma once

#include <QFile>
#include <QString>
#include <functional>

// Temporary file names and the process-wide pseudo-random generator. The
// generator is shared by the user-interface thread and the update worker,
// so every draw is serialised.

// Seeds the generator from the clock; called once at program start.
void SeedRandomGenerator();
// A uniform draw from 0 ... bound - 1 (bound > 0).
int RandomBelow(int bound);

// The system's temporary folder, ending with a path separator.
QString TempDirectory();
// `count` characters with codes 64 ... 89 ('@', then 'A' ... 'Y'); empty
// when count <= 0.
QString RandomLetters(int count);
// TempDirectory() + RandomLetters(20); no extension; nothing is created.
QString TempFileName();

// Creates a new file named TempFileName() + extension, exclusively (never
// following or overwriting a file planted under that name) and readable by
// the user only, drawing a new name when one is taken. Gives the file's
// path; on return `file` is open for writing on the new file (it is opened on
// the descriptor, so its fileName() is empty). Raises TError when no file can
// be created.
QString CreateExclusiveTempFile(const QString& extension, QFile& file);

// The same for names drawn from `nameSource`, which is asked again while the
// name it gave is taken.
QString CreateExclusiveFile(const std::function<QString()>& nameSource, QFile& file);
