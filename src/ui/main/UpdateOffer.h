#pragma once

#include <QObject>
#include <QString>

class TDataFiles;
class TLiveUpdater;
class TShell;

// The main window's side of the update check: it asks the worker for a
// check once the window is built and, when the worker reports a newer
// version, offers to open the product page. The offer is made at most
// once per run, however the user answers.
//
// The worker's report arrives as its queued updateFound() signal rather
// than through a fast poll of Found(); the signal comes once, and the
// offer's own flag keeps it to one showing even so.
class TUpdateOffer final : public QObject {
    Q_OBJECT

public:
    TUpdateOffer(TLiveUpdater& updater, TDataFiles& files, TShell& shell,
                 QObject* parent = nullptr);

    // Called once as the main window is created. Asks for a check only
    // when the configuration's CheckForUpdates is set and it names a web
    // site; the setting counts only here, at start-up.
    void StartUpdateCheck();

    // Shows the offer if the worker has found a newer version and it was
    // not shown yet; on Yes opens the product page in the browser.
    void TheTimerTimer();

private:
    TLiveUpdater& updater_;
    TDataFiles& files_;
    TShell& shell_;
    // The site asked, for the product page on the same site.
    QString host_;
    bool offerShown_ = false;
};
