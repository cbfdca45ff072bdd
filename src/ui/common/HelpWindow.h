#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QAction;
class QTextBrowser;
class THelpBrowser;

// The program's help: the HTML pages of the help folder beside the
// executable, in a window of their own with Back, Forward and Home (the
// start page), titled after the page shown.
//
// Links between the pages stay in the window. A link to a web page (http or
// https) is not followed here: it goes out as webLinkClicked, for the
// desktop's browser. Nothing outside the help folder is ever shown, whatever
// a topic name or a link says.
class THelpWindow final : public QWidget {
    Q_OBJECT

public:
    static inline const QString kStartTopic = QStringLiteral("What_Is_Tasklume.htm");
    static inline const QString kQuickTourTopic = QStringLiteral("Quick_Tour.htm");

    // Shows the pages of the help folder beside the executable.
    explicit THelpWindow(QWidget* parent = nullptr);
    // Shows the pages of `helpFolder` instead.
    explicit THelpWindow(const QString& helpFolder, QWidget* parent = nullptr);

    // The folder "help" in the folder of the running executable.
    static QString DefaultHelpFolder();
    const QString& HelpFolder() const { return folder_; }

    // Opens the page `topic`, the plain file name of a page in the help
    // folder, and shows the window maximised and in front. A name with a
    // folder in it, "..", or one that names no page shows a short note
    // instead of a page.
    //
    // While a modal window is open (the welcome window), the help window
    // comes above it and takes the input until it is closed; otherwise the
    // help could be seen but not used.
    void ShowTopic(const QString& topic);

    QTextBrowser* Browser() const;
    QAction* BackAction() const { return backAction_; }
    QAction* ForwardAction() const { return forwardAction_; }
    QAction* HomeAction() const { return homeAction_; }

signals:
    // A link to a web page was followed.
    void webLinkClicked(const QUrl& url);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void CreateControls();
    // Shows `topic` in the window as it is: no showing, no raising.
    void OpenTopic(const QString& topic);
    void OpenLink(const QUrl& link);
    void GoBack();
    void ShowMissingPage(const QString& topic);
    void UpdateTitleAndButtons();
    void ShowInFront();

    QString folder_;
    THelpBrowser* browser_ = nullptr;
    QAction* backAction_ = nullptr;
    QAction* forwardAction_ = nullptr;
    QAction* homeAction_ = nullptr;
    // The note about a missing page is on show; the page of source() is
    // underneath, and Back returns to it.
    bool showingNote_ = false;
};
