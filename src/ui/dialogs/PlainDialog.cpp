/*
 * Places a dialog each time the program shows it: showEvent hands over to the overridable
 * FormShow, which centres the dialog over the main window, or in the work area when there is none.
 * A subclass that overrides FormShow must call this one, or the dialog is not placed.
 */
#include "ui/dialogs/PlainDialog.h"

#include "system/Shell.h"
#include "widgets/BaseF.h"
#include "widgets/WindowUtils.h"

#include <QShowEvent>

TPlainDialog::TPlainDialog(const QString& caption, QSize clientSize, const QColor& background,
                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    setFixedSize(clientSize);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, background);
    setPalette(colours);
    setAutoFillBackground(true);
}

void TPlainDialog::ShowModal() {
    // A second exec on an open dialog would nest another event loop, so this call returns at once.
    if (!isVisible())
        exec();
}

void TPlainDialog::FormShow() {
    if (const QWidget* mainForm = TBaseForm::MainForm()) {
        CenterOverMainForm(mainForm, this);
        return;
    }
    const TRect workArea = WorkArea();
    move(CenteredPosition(workArea, size(), workArea));
}

void TPlainDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A restore by the window system is not the program showing the dialog.
    if (!event->spontaneous())
        FormShow();
}

void SetLinkUsable(QWidget* link, bool usable) {
    link->setEnabled(usable);
    link->setCursor(usable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void OpenWebPage(TShell& shell, const QString& webSite, TWebPage page) {
    const QString address = WebPageAddress(webSite, page);
    if (!address.isEmpty())
        shell.OpenUrl(address);
}
