#include "ui/common/HelpWindow.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

// The pages as the build lays them beside the executable.
namespace {

const QString kHelpFolder = BuiltProgramFolder() + QStringLiteral("/help");

QStringList Pages() {
    return QDir(kHelpFolder).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
}

QString PageText(const QString& page) {
    QFile file(kHelpFolder + QLatin1Char('/') + page);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList Captures(const QString& text, const QRegularExpression& pattern) {
    QStringList found;
    for (auto match = pattern.globalMatch(text); match.hasNext();)
        found << match.next().captured(1);
    return found;
}

QStringList Links(const QString& text) {
    static const QRegularExpression href(QStringLiteral(R"re(<a\s[^>]*href="([^"]*)")re"),
                                         QRegularExpression::CaseInsensitiveOption);
    return Captures(text, href);
}

QStringList StyleSheets(const QString& text) {
    static const QRegularExpression link(QStringLiteral(R"re(<link\s[^>]*href="([^"]*)")re"),
                                         QRegularExpression::CaseInsensitiveOption);
    return Captures(text, link);
}

// The places a link can lead to inside a page.
QSet<QString> Anchors(const QString& text) {
    static const QRegularExpression anchor(QStringLiteral(R"re(\s(?:name|id)="([^"]+)")re"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QStringList found = Captures(text, anchor);
    return {found.begin(), found.end()};
}

bool IsWebLink(const QString& link) {
    return link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://"));
}

} // namespace

TEST(HelpPages, HoldTheTopicsTheProgramOpens) {
    const QStringList pages = Pages();
    EXPECT_TRUE(pages.contains(THelpWindow::kStartTopic));
    EXPECT_TRUE(pages.contains(THelpWindow::kQuickTourTopic));
    EXPECT_GE(pages.size(), 10) << "one page per main feature";
}

TEST(HelpPages, EachHasATitleAndEveryLinkLeadsToAPlaceThatExists) {
    const QStringList pages = Pages();
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        const QString text = PageText(page);
        static const QRegularExpression title(QStringLiteral("<title>([^<]*\\S[^<]*)</title>"));
        EXPECT_TRUE(title.match(text).hasMatch());
        for (const QString& sheet : StyleSheets(text))
            EXPECT_TRUE(QFile::exists(kHelpFolder + QLatin1Char('/') + sheet))
                << sheet.toStdString();

        for (const QString& link : Links(text)) {
            SCOPED_TRACE(link.toStdString());
            if (IsWebLink(link))
                continue;
            const QUrl url(link);
            ASSERT_TRUE(url.isRelative()) << "links between pages are plain file names";
            const QString target = url.path().isEmpty() ? page : url.path();
            ASSERT_TRUE(pages.contains(target));
            if (url.hasFragment()) {
                EXPECT_TRUE(Anchors(PageText(target)).contains(url.fragment()));
            }
        }
    }
}

TEST(HelpPages, EveryPageCanBeReachedFromTheStartPage) {
    QSet<QString> reached = {THelpWindow::kStartTopic};
    QStringList toVisit = {THelpWindow::kStartTopic};
    while (!toVisit.isEmpty()) {
        for (const QString& link : Links(PageText(toVisit.takeFirst()))) {
            const QString target = QUrl(link).path();
            if (IsWebLink(link) || target.isEmpty() || reached.contains(target))
                continue;
            reached.insert(target);
            toVisit << target;
        }
    }
    const QStringList pages = Pages();
    EXPECT_EQ(reached, QSet<QString>(pages.begin(), pages.end()));
}

TEST(HelpPages, OpenInTheHelpWindowUnderTheirOwnTitlesInTheirOwnLook) {
    THelpWindow window(kHelpFolder);
    for (const QString& page : Pages()) {
        SCOPED_TRACE(page.toStdString());
        window.ShowTopic(page);
        const QString title = window.Browser()->documentTitle();
        EXPECT_FALSE(title.isEmpty());
        EXPECT_EQ(window.windowTitle(), title + " - Tasklume Help");
        EXPECT_FALSE(window.Browser()->toPlainText().startsWith("The help page"));
        // The shared style sheet gives the headings their blue.
        const QTextCursor heading = window.Browser()->document()->find(title);
        ASSERT_FALSE(heading.isNull());
        EXPECT_EQ(heading.charFormat().foreground().color(), QColor(0x01, 0x48, 0xb2));
    }
}
