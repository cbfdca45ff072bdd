#pragma once

#include "util/WebLinks.h"

#include <QDialog>

class QShowEvent;
class TShell;

// A dialog in the desktop's own frame, unlike the program's dialog frame
// (TBaseForm): the welcome and About windows. Like every dialog of the
// program it is placed over the main window whenever the program shows it,
// and a request to open it while it is showing is ignored.
class TPlainDialog : public QDialog {
    Q_OBJECT

public:
    // `clientSize` is fixed; `background` fills the client area.
    TPlainDialog(const QString& caption, QSize clientSize, const QColor& background,
                 QWidget* parent);

    // Shows the dialog modally and returns when it is closed; nothing while
    // it is showing already.
    void ShowModal();

protected:
    // Runs whenever the program shows the dialog. Dialogs that do their own
    // work on showing call this at the end of it.
    virtual void FormShow();

    void showEvent(QShowEvent* event) override;
};

// A link, text or picture, that leads somewhere only while `usable`: a
// link without a target is disabled and shows no pointing hand.
void SetLinkUsable(QWidget* link, bool usable);

// Opens `page` of the web site named by the WebSite setting `webSite` in the
// browser; nothing when the setting names no site.
void OpenWebPage(TShell& shell, const QString& webSite, TWebPage page);
