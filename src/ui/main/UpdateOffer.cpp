#include "ui/main/UpdateOffer.h"

#include "data/DataFiles.h"
#include "system/LiveUpdaterU.h"
#include "system/Shell.h"
#include "ui/common/MessageBoxes.h"
#include "util/UpdateAnnouncement.h"
#include "util/WebLinks.h"

TUpdateOffer::TUpdateOffer(TLiveUpdater& updater, TDataFiles& files, TShell& shell, QObject* parent)
    : QObject(parent), updater_(updater), files_(files), shell_(shell) {
    connect(&updater_, &TLiveUpdater::updateFound, this, &TUpdateOffer::TheTimerTimer,
            Qt::QueuedConnection);
}

void TUpdateOffer::StartUpdateCheck() {
    offerShown_ = false;
    const TXMLConfigurationType settings = files_.Settings();
    if (!settings.CheckForUpdates())
        return;
    host_ = settings.WebSite();
    if (!host_.isEmpty())
        updater_.RequestCheck(host_);
}

void TUpdateOffer::TheTimerTimer() {
    if (offerShown_ || !updater_.Found())
        return;
    // Set before the question: its nested event loop must not offer again.
    offerShown_ = true;
    if (!Confirm(UpdateOfferText(updater_.Features())))
        return;
    const QString productPage = WebPageAddress(host_, TWebPage::ProductPage);
    if (!productPage.isEmpty())
        shell_.OpenUrl(productPage);
}
