#pragma once

#include "support/QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A private folder for one test, removed afterwards, with helpers to put
// files into it and read them back byte for byte.
class TTestFolder {
public:
    TTestFolder();
    QString Path(const QString& name) const;
    QString Write(const QString& name, const QByteArray& bytes) const;
    QByteArray Read(const QString& name) const;
    bool Exists(const QString& name) const;
    const QString& Root() const { return root_; }

private:
    QTemporaryDir dir_;
    QString root_;
};

// A file supplied with the program (resources/), byte for byte.
QByteArray SuppliedFile(const char* name);
// The supplied configuration without the welcome window, which would
// otherwise open over the main window at every start.
QByteArray QuietConfiguration();
// The folder of the program's help pages (help/).
QString SuppliedHelpFolder();
// A file of the source tree, by its path from the top ("tests/sync/x.py").
QString SourceTreeFile(const QString& relative);
// The program as this build made it, and the folder it was built into,
// where the build lays out its supplied files and help pages.
QString BuiltProgram();
QString BuiltProgramFolder();
