#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one kind of failure the program raises. It ends the operation in
// progress; unless a caller handles it, the top-level error handler shows
// message() to the user, so the text must say what went wrong and where.
class TError : public std::exception {
public:
    explicit TError(QString message);

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};
