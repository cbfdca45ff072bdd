/*
 * Supplies the program, arguments and calendar address of a Xandikos server on the local machine;
 * the user's name goes into both the principal argument and the calendar home, so the two must
 * change together.
 */
#include "XandikosServer.h"

TXandikosServer::TXandikosServer() : TCalDavTestServer(TCalDavServerKind::Xandikos, false) {
    // Called in this constructor's body, where virtual calls already reach this class's overrides;
    // from the base constructor they would not.
    StartOnFreePort();
}

QUrl TXandikosServer::CalendarHome() const {
    return Root().resolved(QUrl(QStringLiteral("/%1/calendars/").arg(QString::fromLatin1(kUser))));
}

QString TXandikosServer::Program() const {
    return QStringLiteral("/usr/bin/python3");
}

QStringList TXandikosServer::Arguments() const {
    // --autocreate makes the principal and its empty calendar home, and no
    // calendar: each test makes its own.
    return {QStringLiteral("-m"),
            QStringLiteral("xandikos"),
            QStringLiteral("--directory"),
            FolderPath() + QStringLiteral("/collections"),
            QStringLiteral("--listen-address"),
            QStringLiteral("127.0.0.1"),
            QStringLiteral("--port"),
            QString::number(Port()),
            QStringLiteral("--current-user-principal"),
            QStringLiteral("/%1/").arg(QString::fromLatin1(kUser)),
            QStringLiteral("--autocreate")};
}
