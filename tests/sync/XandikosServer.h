#pragma once

#include "CalDavTestServer.h"

// A real Xandikos (Debian's) over plain http. It has no log-in of its own:
// it takes the credentials and ignores them, serves one principal, the
// user's, and keeps each calendar in a git repository of its own.
class TXandikosServer final : public TCalDavTestServer {
public:
    TXandikosServer();

    // Xandikos keeps the calendars in "calendars" under the principal.
    QUrl CalendarHome() const override;

private:
    QString Program() const override;
    QStringList Arguments() const override;
};
