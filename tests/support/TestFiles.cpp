#include "support/TestFiles.h"

#include <QFile>
#include <stdexcept>

TTestFolder::TTestFolder() : root_(dir_.path()) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder for the test");
}

QString TTestFolder::Path(const QString& name) const {
    return root_ + QLatin1Char('/') + name;
}

QString TTestFolder::Write(const QString& name, const QByteArray& bytes) const {
    const QString path = Path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file " + path.toStdString());
    return path;
}

QByteArray TTestFolder::Read(const QString& name) const {
    QFile file(Path(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read test file " + name.toStdString());
    return file.readAll();
}

bool TTestFolder::Exists(const QString& name) const {
    return QFile::exists(Path(name));
}

// The build's folders are named here alone: a folder in a compile option
// would make every file compiled with it different in each checkout, and
// ccache could not reuse it.
QString SourceTreeFile(const QString& relative) {
    return QStringLiteral(TASKLUME_SOURCE_DIR "/") + relative;
}

QString BuiltProgram() { return QStringLiteral(TASKLUME_BUILT_PROGRAM); }

QString BuiltProgramFolder() { return QStringLiteral(TASKLUME_BUILT_PROGRAM_DIR); }

QByteArray SuppliedFile(const char* name) {
    QFile file(SourceTreeFile(QStringLiteral("resources/") + QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("cannot read the supplied file ") + name);
    return file.readAll();
}

QByteArray QuietConfiguration() {
    return SuppliedFile("Backup.xml")
        .replace("<ShowWelcome>1</ShowWelcome>", "<ShowWelcome>0</ShowWelcome>");
}

QString SuppliedHelpFolder() { return SourceTreeFile(QStringLiteral("help")); }
