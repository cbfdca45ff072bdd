#pragma once

#include "sync/SyncStatus.h"
#include "ui/dialogs/CalendarFinder.h"
#include "ui/dialogs/SyncAccountSettings.h"
#include "ui/dialogs/SyncTabList.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDataFiles;

// The options' "Sync" page: the CalDAV account (server, user, password,
// interval), finding its task calendars, and the calendar of each tab.
// Every showing loads it from the documents; Store writes it back on OK.
// Calendars made with "New calendar" are made on the server at once, so
// they stay there even when the options are cancelled. The page holds the
// controls; the account in the documents is TSyncAccountSettings', the
// connection TCalendarFinder's and the tabs' choices TSyncTabList's.
class TSyncPage final : public QWidget {
    Q_OBJECT

public:
    static inline const QString kNoSecretStore =
        QStringLiteral("This desktop has no store of secrets: the password is kept only until "
                       "Tasklume ends.");
    static inline const QString kPasswordKept =
        QStringLiteral("Kept in the desktop's secret store");
    static inline const QString& kNotSynced = TSyncTabList::kNotSynced;
    static inline const QString& kNewCalendar = TSyncTabList::kNewCalendar;
    static inline const QString kTrust = QStringLiteral("Trust this certificate");
    static inline const QString kRemoveAccount = QStringLiteral("Remove account");
    static inline const QString kRemoveAccountQuestion =
        QStringLiteral("Remove the sync account from Tasklume? The tabs stop syncing and keep "
                       "their tasks here; nothing is removed from the server.");

    TSyncPage(TDataFiles& files, TSecretStore& secrets, QWidget* parent = nullptr);
    ~TSyncPage() override;

    // Fills the page from the documents, as they are now.
    void Load();
    // Writes the page into the documents and a newly typed password into
    // the secret store; true when the account or a tab's calendar changed.
    bool Store();
    // Stops a connection under way.
    void StopWork();
    // The dialog closes: work stops and the password typed or read for
    // the connection leaves memory with it.
    void Close();
    // The last sync and why it failed; a certificate the system does not
    // vouch for is offered for trust.
    void ShowStatus(const TSyncStatus& status);

    bool Busy() const { return finder_.Busy() || settings_.ReadingPassword(); }
    // The calendars found by the last connection.
    const QList<TDavCalendarInfo>& Calendars() const { return tabList_->Calendars(); }

signals:
    // A message, the certificate or the last sync came or went: the page
    // may need another height.
    void roomChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void ConnectParts();

    void FindCalendars();
    bool MayConnectTo(const QUrl& url);
    void Connect(const QString& password);
    void PasswordRead(const QString& password, const QString& error);
    void CalendarsFound();
    void MakeCalendar(const QString& tabTitle);
    void CalendarMade(const TDavCalendarInfo& calendar);
    void ConnectionFailed(const QString& message);
    void TrustCertificate();
    void RemoveAccount();
    void AccountEdited();
    // The account as the page shows it now.
    TSyncAccount TypedAccount() const;

    void SetBusy(const QString& message);
    void EndWork();
    void ShowMessage(const QString& text);
    void OfferCertificate(const QByteArray& fingerprint);
    void ShowPasswordState();
    void ShowLastSync();
    bool FitWrappedLabels();
    void RoomChanged();

    TSyncAccountSettings settings_;
    TCalendarFinder finder_;

    bool accountRemoved_ = false;
    QByteArray pinned_;
    bool plainHttpAccepted_ = false;
    QByteArray offered_;         // the fingerprint the trust button would pin
    bool offeredBySync_ = false; // offered_ came from the last sync's status
    // The sync's last word, and whether a connection of the page has
    // worked since the failure it tells of: that failure no longer holds,
    // until a run of the sync ends with one again.
    TSyncStatus status_;
    bool failureMended_ = false;
    bool runSinceMend_ = false;
    // Where the keyboard was when the page began to work.
    QPointer<QWidget> focusBeforeWork_;

    QLineEdit* server_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QSpinBox* interval_ = nullptr;
    QLabel* noSecretStore_ = nullptr;
    QPushButton* find_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* remove_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* lastSync_ = nullptr;
    QLabel* certificate_ = nullptr;
    QPushButton* trust_ = nullptr;
    TSyncTabList* tabList_ = nullptr;
};
