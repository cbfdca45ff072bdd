#pragma once

#include "ui/dialogs/PlainDialog.h"
#include "util/WebLinks.h"

#include <array>

class QCheckBox;
class QLabel;
class TDaGradient;
class TDaLinkLabel;
class TDataFiles;
class TShell;
class TTrayHost;

// The welcome window: the first steps as six large links, shown when the
// main window is first shown in a run until the user ticks "Don't show
// again", and from the Help menu whenever asked for.
//
// The links to the maker's pages open in the browser through the shell and
// are disabled while the WebSite setting names no site. The links into the
// help and to the options are requests for the windows that own them, as
// signals; they open over the welcome window, which stays open. On a
// desktop without a tray a line beside "Don't show again" says where the
// hidden window goes instead.
class TWelcomeForm final : public TPlainDialog {
    Q_OBJECT

public:
    TWelcomeForm(TDataFiles& files, TShell& shell, const TTrayHost& tray,
                 QWidget* parent = nullptr);

    // Shows the welcome window unless it has been shown this way in this
    // run already. The caller asks only while the ShowWelcome setting is on.
    void ShowWelcomeOnce();
    // Shows the window modally, whatever ShowWelcome says; nothing while it
    // is showing already.
    void ShowWelcomeWindow();

    static constexpr QSize ClientSize{502, 217};

    TDaGradient* DaGradient1() const { return daGradient1_; }
    // DaLinkLabel1 to DaLinkLabel6, by their number.
    TDaLinkLabel* DaLinkLabel(int number) const { return links_.at(number - 1); }
    QCheckBox* DontShowCheck() const { return dontShowCheck_; }
    QLabel* NoTrayNote() const { return noTrayNote_; }

signals:
    // "Start Quick Tour" and "Get Help Now!": the help at this topic.
    void helpTopicRequested(const QString& topic);
    // "Set Options": the options dialog, over the welcome window.
    void optionsRequested();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateControls();
    void AddLink(int number, const QString& text, const QString& description);
    void LayOutLinks();
    void SetKeyboardOrder();
    // Greys the links to the maker's pages while there is no site to go to.
    void UpdateWebLinks();
    static void ShowNormalLook(TDaLinkLabel* link);
    void DontShowCheckClick(bool checked);

    TDataFiles& files_;
    TShell& shell_;
    const TTrayHost& tray_;
    // The once-per-run mark of ShowWelcomeOnce; never cleared.
    bool shownThisRun_ = false;

    TDaGradient* daGradient1_ = nullptr;
    std::array<TDaLinkLabel*, 6> links_{};
    std::array<QLabel*, 6> icons_{};
    QCheckBox* dontShowCheck_ = nullptr;
    QLabel* noTrayNote_ = nullptr;
    // The x of the rule between the two columns of links.
    int columnRuleX_ = 0;
};
