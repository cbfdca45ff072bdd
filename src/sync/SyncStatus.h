#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>

// Where the sync of the account stands, for the windows to show.
struct TSyncStatus {
    bool configured = false;  // an account with at least one synced tab
    bool running = false;     // a run is under way
    QDateTime lastSuccess;    // end of the last run that worked; invalid: none yet
    QString lastFailure;      // why the last run failed; empty when it worked
    QString failureSummary;   // the same in a few words, for a status line
    // The SHA-256 fingerprint (hex) of a certificate the system does not
    // vouch for, when that is why the last run failed: the user may trust
    // this one certificate.
    QByteArray untrustedCertificate;
};

Q_DECLARE_METATYPE(TSyncStatus)
