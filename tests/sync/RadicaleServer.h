#pragma once

#include "CalDavTestServer.h"

// A real Radicale (Debian's, run by Debian's python3) with one htpasswd
// user that owns its calendars, or the rights a test gives it. Over TLS it
// serves a self-signed certificate made for it with openssl.
class TRadicaleServer final : public TCalDavTestServer {
public:
    static bool Available() { return TCalDavTestServer::Available(TCalDavServerKind::Radicale); }

    explicit TRadicaleServer(bool tls = false, const QByteArray& rights = {});

    // Radicale keeps each user's calendars right under the user's name.
    QUrl CalendarHome() const override;
    // SHA-256 of the certificate, hex, as the program reports it.
    QByteArray CertificateFingerprint() const;
    QString CertificatePath() const override;

private:
    void WriteConfig() const override;
    QString Program() const override;
    QStringList Arguments() const override;
    bool MakeCertificate();

    bool tls_;
    bool ownRights_;
};
