#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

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
