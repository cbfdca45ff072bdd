#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QUrl>

class TRadicaleServer;

// tests/sync/quirk_proxy.py on 127.0.0.1 in front of a real server: it
// forwards every request and answers some of them as other servers do (an
// ETag left out, a listing cut short, a refusal of their own, a connection
// reset, an answer late), as the test tells it. The script's header lists
// the quirks and their fields.
class TQuirkProxy final {
public:
    explicit TQuirkProxy(const TRadicaleServer& server);
    ~TQuirkProxy();
    TQuirkProxy(const TQuirkProxy&) = delete;
    TQuirkProxy& operator=(const TQuirkProxy&) = delete;

    bool Started() const { return port_ != 0; }
    const QString& Failure() const { return failure_; }
    QUrl Root() const;
    // The address of a calendar of the server's user, through the proxy.
    QUrl CalendarUrl(const QString& name) const;

    // Plays `kind` for the requests of `method` whose path `path` (a
    // regular expression) finds, `times` times or (0) always; `fields` are
    // the kind's own and may narrow the match by "body", a regular
    // expression the request's body must match.
    void Play(const QString& kind, const QString& method, const QString& path,
              const QJsonObject& fields = {}, int times = 1);
    // Plays one of `kinds` (objects as Play sends them) on `fraction` of all
    // requests, picked by a generator seeded with `seed`.
    void PlayAtRandom(double fraction, int seed, const QJsonArray& kinds);
    // The requests so far: method, path, status, the quirk played and the
    // time they were answered (seconds since the epoch).
    QJsonArray Log();
    // No quirk anymore, and an empty log.
    void Clear();

private:
    QJsonObject Command(const QJsonObject& command);
    QJsonObject ReadAnswer();

    QProcess process_;
    quint16 port_ = 0;
    QString failure_;
};
