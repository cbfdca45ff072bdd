#pragma once

#include "sync/DavDiscoveryJob.h"
#include "sync/SyncStatus.h"
#include "system/SecretStore.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDataFiles;
class TDavTransport;
class TXMLATabType;

// The options' "Sync" page: the CalDAV account (server, user, password,
// interval), finding its task calendars, and the calendar of each tab.
// Every showing loads it from the documents; Store writes it back on OK.
// Calendars made with "New calendar" are made on the server at once, so
// they stay there even when the options are cancelled.
class TSyncPage final : public QWidget {
    Q_OBJECT

public:
    static inline const QString kNoSecretStore =
        QStringLiteral("This desktop has no store of secrets: the password is kept only until "
                       "Tasklume ends.");
    static inline const QString kPasswordKept =
        QStringLiteral("Kept in the desktop's secret store");
    static inline const QString kNotSynced = QStringLiteral("not synced");
    static inline const QString kNewCalendar = QStringLiteral("New calendar");
    static inline const QString kTrust = QStringLiteral("Trust this certificate");
    static inline const QString kRemoveAccount = QStringLiteral("Remove account");
    static inline const QString kRemoveAccountQuestion =
        QStringLiteral("Remove the sync account from Tasklume? The tabs stop syncing and keep "
                       "their tasks here; nothing is removed from the server.");

    // What a tab's list is read as by screen readers.
    static QString ListName(const QString& tabTitle);
    // The calendar at `address` while its name is unknown: the last part of
    // the address, or the server's name where that part is a generated
    // identifier no one reads.
    static QString NameFromAddress(const QString& address);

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

    bool Busy() const { return job_ != nullptr || readingPassword_; }
    // The calendars found by the last connection.
    const QList<TDavCalendarInfo>& Calendars() const { return calendars_; }

signals:
    // A message, the certificate or the last sync came or went: the page
    // may need another height.
    void roomChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TTabRow {
        QComboBox* choice = nullptr;
        QString calendar;     // the address chosen; empty: not synced
        QString calendarName; // its name on the server; empty: not known
    };

    void CreateControls();
    QWidget* CreateTabList();
    void RebuildTabRows();
    void FillChoices(TTabRow& row);
    // The tab whose row has chosen the calendar, or -1.
    int TabSyncedWith(const QString& calendar) const;
    QString TabTitle(int tab) const;
    void FillAllChoices();
    void OrderFocus();
    const TDavCalendarInfo* FoundCalendar(const QString& address) const;
    // The calendars the server lists now, in the order of their names.
    void TakeCalendars(QList<TDavCalendarInfo> calendars);
    // What the task file holds, read without adding what it lacks.
    static QString StoredCalendar(const TXMLATabType& tab);
    static QString StoredCalendarName(const TXMLATabType& tab);
    void ChoiceActivated(size_t rowIndex);

    void FindCalendars();
    bool MayConnectTo(const QUrl& url);
    void Connect(const QString& password);
    void DiscoveryFinished();
    void MakeCalendar(size_t rowIndex);
    void TrustCertificate();
    void RemoveAccount();
    void AccountEdited();
    void PasswordRead(const TSecretStore::TAccount& account, const QString& password,
                      const QString& error);
    void PasswordWritten(const TSecretStore::TAccount& account, const QString& error);

    QUrl ServerUrl(QString* problem = nullptr) const;
    QString ServerText() const;
    TSecretStore::TAccount LoadedAccount() const { return {loadedServer_, loadedUser_}; }
    void SetBusy(const QString& message);
    void EndWork();
    void ShowMessage(const QString& text);
    void OfferCertificate(const QByteArray& fingerprint);
    void ShowPasswordState();
    void ShowLastSync();
    bool FitWrappedLabels();
    void RoomChanged();

    TDataFiles& files_;
    TSecretStore& secrets_;

    // The account as loaded: the secret store keeps its password under it.
    QString loadedServer_;
    QString loadedUser_;
    bool passwordStored_ = false;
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

    QList<TDavCalendarInfo> calendars_;
    QUrl home_;
    std::unique_ptr<TDavTransport> transport_;
    QPointer<TDavJob> job_;
    bool readingPassword_ = false;
    // The account whose new password OK handed to the store.
    TSecretStore::TAccount writing_;
    std::vector<TTabRow> rows_;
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
    QWidget* tabArea_ = nullptr;
    QWidget* tabList_ = nullptr;
    QGridLayout* tabGrid_ = nullptr;
};
