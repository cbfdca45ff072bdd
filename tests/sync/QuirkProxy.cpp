/*
 * Runs the proxy script as a child process and talks to it over its standard input and output, one
 * JSON object on a line each way. The constructor waits for the first line, which carries the
 * port, and the URLs are built from that port. Play, PlayAtRandom, Log and Clear go through
 * Command, which writes one line and blocks until one line is back, so an answer belongs to the
 * command sent last.
 */
#include "QuirkProxy.h"

#include "RadicaleServer.h"
#include "support/TestFiles.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
constexpr int kAnswerWaitMs = 10000;
} // namespace

TQuirkProxy::TQuirkProxy(const TRadicaleServer& server) {
    // Standard output carries the answers, so the script's errors go to the test's own error
    // output instead of among them.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"),
                   {SourceTreeFile(QStringLiteral("tests/sync/quirk_proxy.py")),
                    QString::number(server.Root().port())});
    if (!process_.waitForStarted(kAnswerWaitMs)) {
        failure_ = QStringLiteral("the quirk proxy did not start: ") + process_.errorString();
        return;
    }
    // It says its port once it listens.
    port_ = quint16(ReadAnswer().value(QStringLiteral("port")).toInt());
    // No answer, an answer without a port and a port that is not a number all read as 0.
    if (port_ == 0)
        failure_ = QStringLiteral("the quirk proxy did not listen");
}

TQuirkProxy::~TQuirkProxy() {
    // The end of its input comes first; the kill is for a script still running five seconds later.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QUrl TQuirkProxy::Root() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_));
}

QUrl TQuirkProxy::CalendarUrl(const QString& name) const {
    return Root().resolved(
        QUrl(QStringLiteral("/%1/%2/").arg(QString::fromLatin1(TRadicaleServer::kUser), name)));
}

void TQuirkProxy::Play(const QString& kind, const QString& method, const QString& path,
                       const QJsonObject& fields, int times) {
    // The caller's fields go in first, so the four set below win over fields of the same name.
    QJsonObject command = fields;
    command.insert(QStringLiteral("play"), kind);
    command.insert(QStringLiteral("method"), method);
    command.insert(QStringLiteral("path"), path);
    command.insert(QStringLiteral("times"), times);
    Command(command);
}

void TQuirkProxy::PlayAtRandom(double fraction, int seed, const QJsonArray& kinds) {
    Command({{QStringLiteral("random"), QJsonObject{{QStringLiteral("fraction"), fraction},
                                                    {QStringLiteral("seed"), seed},
                                                    {QStringLiteral("kinds"), kinds}}}});
}

QJsonArray TQuirkProxy::Log() {
    return Command({{QStringLiteral("log"), true}}).value(QStringLiteral("log")).toArray();
}

void TQuirkProxy::Clear() {
    Command({{QStringLiteral("clear"), true}});
}

QJsonObject TQuirkProxy::Command(const QJsonObject& command) {
    process_.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    const QJsonObject answer = ReadAnswer();
    // This fails the test without ending it: the caller goes on with an empty object, and Log then
    // returns an empty array.
    EXPECT_FALSE(answer.isEmpty())
        << "the quirk proxy did not answer " << QJsonDocument(command).toJson().toStdString();
    return answer;
}

QJsonObject TQuirkProxy::ReadAnswer() {
    // The wait starts anew whenever some output arrives, so the limit is on silence, not on the
    // whole answer.
    while (!process_.canReadLine())
        if (!process_.waitForReadyRead(kAnswerWaitMs))
            return {};
    return QJsonDocument::fromJson(process_.readLine()).object();
}
