/*
 * Shows the pages of one folder in a text browser and keeps navigation inside that folder. Topics,
 * Home and links to local pages go through OpenTopic, which checks the name, finds the file and
 * either loads it or puts up a note. The browser repeats the folder check in loadResource, so
 * pictures and style sheets are held to it too. A note replaces the text but not the browser's
 * source; showingNote_ records that difference for Back, the title and the buttons.
 */
#include "ui/common/HelpWindow.h"

#include "ui/common/Pictures.h"
#include "widgets/AccessibleNames.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHideEvent>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kWindowTitle = QStringLiteral("Tasklume Help");

// The canonical path of the file at `path` when it lies in `folder` itself
// (symbolic links followed); empty for anything else.
QString FileInFolder(const QString& folder, const QString& path) {
    // Comparing the canonical parent folders also covers symbolic links: help/a.htm pointing at
    // /srv/b.htm has the parent /srv, which differs, so the result is empty. A missing help folder
    // gives an empty canonical path and is refused.
    const QFileInfo file(path);
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (!file.isFile() || canonicalFolder.isEmpty() ||
        QFileInfo(file.canonicalFilePath()).path() != canonicalFolder)
        return {};
    return file.canonicalFilePath();
}

// A topic is a page's own file name: nothing that could lead out of the
// help folder.
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String("..")) &&
           name != QLatin1String(".");
}

bool IsWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

// A text browser that loads nothing but the files of the help folder: a
// page, picture or style sheet named anywhere else stays empty.
class THelpBrowser final : public QTextBrowser {
public:
    THelpBrowser(const QString& folder, QWidget* parent) : QTextBrowser(parent), folder_(folder) {}

    QVariant loadResource(int, const QUrl& name) override {
        // The slash after the folder matters: "a.png" against /x/help/ resolves to /x/help/a.png,
        // without it to /x/a.png. A name refused by FileInFolder leaves the QFile without a name,
        // which the test before open() catches.
        const QUrl url = name.isRelative()
                             ? QUrl::fromLocalFile(folder_ + QLatin1Char('/')).resolved(name)
                             : name;
        if (!url.isLocalFile())
            return {};
        QFile file(FileInFolder(folder_, url.toLocalFile()));
        if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

private:
    QString folder_;
};

THelpWindow::THelpWindow(QWidget* parent) : THelpWindow(DefaultHelpFolder(), parent) {}

THelpWindow::THelpWindow(const QString& helpFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), folder_(QDir::cleanPath(QDir(helpFolder).absolutePath())) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(kWindowTitle);
    setWindowIcon(Pictures::AppIcon());
    resize(800, 600);
    CreateControls();
    UpdateTitleAndButtons();
}

QString THelpWindow::DefaultHelpFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/help");
}

QTextBrowser* THelpWindow::Browser() const {
    return browser_;
}

void THelpWindow::CreateControls() {
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("HelpToolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->setMovable(false);
    backAction_ = toolbar->addAction(QStringLiteral("Back"));
    backAction_->setShortcut(QKeySequence::Back);
    backAction_->setToolTip(QStringLiteral("Back to the page shown before"));
    forwardAction_ = toolbar->addAction(QStringLiteral("Forward"));
    forwardAction_->setShortcut(QKeySequence::Forward);
    forwardAction_->setToolTip(QStringLiteral("Forward to the next page again"));
    homeAction_ = toolbar->addAction(QStringLiteral("Home"));
    homeAction_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    homeAction_->setToolTip(QStringLiteral("The contents: what Tasklume is"));
    for (QAction* action : {backAction_, forwardAction_, homeAction_})
        action->setShortcutContext(Qt::WindowShortcut);

    browser_ = new THelpBrowser(folder_, this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    NameControl(browser_, QStringLiteral("Help page"),
                QStringLiteral("The help page shown; Tab moves from link to link, Enter follows "
                               "the link"));
    NameToolbarExtension(toolbar);
    // Every link goes through OpenLink, which keeps the window on the help
    // folder's pages.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(browser_);

    // Back needs GoBack because a note is not in the browser's history. Forward can go straight to
    // the browser, since it is disabled while a note is up. A note changes neither history nor
    // source, so the methods that set showingNote_ refresh the title and buttons themselves.
    connect(backAction_, &QAction::triggered, this, &THelpWindow::GoBack);
    connect(forwardAction_, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(homeAction_, &QAction::triggered, this, [this] { OpenTopic(kStartTopic); });
    connect(browser_, &QTextBrowser::anchorClicked, this, &THelpWindow::OpenLink);
    connect(browser_, &QTextBrowser::historyChanged, this, &THelpWindow::UpdateTitleAndButtons);
    connect(browser_, &QTextBrowser::sourceChanged, this, &THelpWindow::UpdateTitleAndButtons);
}

void THelpWindow::ShowTopic(const QString& topic) {
    OpenTopic(topic);
    ShowInFront();
}

void THelpWindow::OpenTopic(const QString& topic) {
    const QString path = IsPlainFileName(topic)
                             ? FileInFolder(folder_, folder_ + QLatin1Char('/') + topic)
                             : QString();
    if (path.isEmpty()) {
        ShowMissingPage(topic);
        return;
    }
    const QUrl page = QUrl::fromLocalFile(path);
    // The flag is cleared first because loading emits signals that lead to UpdateTitleAndButtons,
    // which reads it. With a.htm#end under the note and a.htm asked for, dropping the fragment
    // makes the two match, and reload() replaces the note.
    if (showingNote_) {
        showingNote_ = false;
        // The browser would not load the page it holds already.
        if (browser_->source().adjusted(QUrl::RemoveFragment) == page)
            browser_->reload();
    }
    browser_->setSource(page);
    UpdateTitleAndButtons();
}

void THelpWindow::OpenLink(const QUrl& link) {
    if (IsWebLink(link)) {
        emit webLinkClicked(link);
        return;
    }
    // A bare "#part" resolves to the current page with that fragment. Before a page has loaded
    // there is no source, and the folder serves as the base.
    const QUrl base = browser_->source().isEmpty() ? QUrl::fromLocalFile(folder_ + QLatin1Char('/'))
                                                   : browser_->source();
    const QUrl target = base.resolved(link);
    if (!target.isLocalFile())
        return;
    // Only the pages of the help folder are shown; a link anywhere else is
    // left alone.
    const QFileInfo file(target.toLocalFile());
    if (QFileInfo(file.absolutePath()).canonicalFilePath() !=
        QFileInfo(folder_).canonicalFilePath())
        return;
    OpenTopic(file.fileName());
    // OpenTopic takes a file name without the fragment, so the jump to the anchor is made here,
    // once the page is loaded.
    if (!showingNote_ && target.hasFragment())
        browser_->scrollToAnchor(target.fragment());
}

void THelpWindow::GoBack() {
    if (!showingNote_) {
        browser_->backward();
        return;
    }
    // After pages A and B and then a note, Back must return to B; backward() would go to A. With
    // no page beneath, the note stays.
    if (browser_->source().isEmpty())
        return;
    showingNote_ = false;
    browser_->reload();
    UpdateTitleAndButtons();
}

void THelpWindow::ShowMissingPage(const QString& topic) {
    showingNote_ = true;
    // Both arguments go into one arg() call, so a "%2" inside the topic is not replaced in turn.
    browser_->setPlainText(QStringLiteral("The help page \"%1\" is missing from %2.")
                               .arg(topic, QDir::toNativeSeparators(folder_)));
    UpdateTitleAndButtons();
}

void THelpWindow::UpdateTitleAndButtons() {
    const QString pageTitle = showingNote_ ? QString() : browser_->documentTitle().trimmed();
    setWindowTitle(pageTitle.isEmpty() ? kWindowTitle
                                       : pageTitle + QStringLiteral(" - ") + kWindowTitle);
    backAction_->setEnabled(showingNote_ ? !browser_->source().isEmpty()
                                         : browser_->isBackwardAvailable());
    // forward() would load a page without clearing showingNote_, hence the button is off during a
    // note.
    forwardAction_->setEnabled(!showingNote_ && browser_->isForwardAvailable());
}

void THelpWindow::ShowInFront() {
    QWidget* const modal = QApplication::activeModalWidget();
    // Hiding comes before setting the modality because hideEvent resets it to NonModal. A window
    // that is application modal already skips this step.
    if (modal && modal != this && windowModality() == Qt::NonModal) {
        // The modality of a window counts from its next showing on.
        hide();
        setWindowModality(Qt::ApplicationModal);
    }
    showMaximized();
    raise();
    activateWindow();
}

// A spontaneous hide comes from the window system, as when the window is minimised, and keeps the
// modality.
void THelpWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Help opened over a modal window held the input only until closed.
    if (!event->spontaneous())
        setWindowModality(Qt::NonModal);
}
