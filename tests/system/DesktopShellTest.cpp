/*
 * Checks which address TDesktopShell passes to QDesktopServices, without starting a program. While
 * a recorder lives it is the handler for a set of schemes; a test calls the shell and then takes
 * the recorded addresses, with no event loop in between.
 */
#include "system/linux/DesktopShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Takes the place of the desktop for the schemes the program hands out, so
// the test sees exactly the address that would be opened.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    TUrlRecorder() {
        // Qt calls the handler by its name, so a renamed Record, or one with another parameter,
        // still compiles but no longer records.
        for (const char* scheme : Schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Record");
    }
    // Handlers are global to the process and point to this object, so they must be removed before
    // it is gone.
    ~TUrlRecorder() override {
        for (const char* scheme : Schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Empties the list while returning it, so each case of a loop sees only its own addresses.
    QList<QUrl> TakeOpened() { return std::exchange(opened_, {}); }

public slots:
    void Record(const QUrl& url) { opened_.append(url); }

private:
    // An address whose scheme has no handler here would go to the real desktop. That is why
    // javascript is listed although it should not be opened: a mistake gets recorded instead.
    static constexpr const char* Schemes[] = {"file", "http",   "https",
                                              "ftp",  "mailto", "javascript"};
    QList<QUrl> opened_;
};

} // namespace

TEST(DesktopShellOpenDocument, HandsThePathOverAsOneFileAddress) {
    TUrlRecorder recorder;
    // %41 is the encoded form of A. If the percent sign were not encoded itself, the path would
    // come back with an A in its place.
    const QString hostile = QStringLiteral("/tmp/x y;rm -rf ~/-n \"$(touch pwned)\" %41.txt");
    TDesktopShell().OpenDocument(hostile, QString());
    const QList<QUrl> opened = recorder.TakeOpened();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QLatin1String("file"));
    EXPECT_EQ(opened[0].toLocalFile(), hostile);
}

TEST(DesktopShellOpenDocument, MakesARelativePathAbsoluteAndIgnoresAnEmptyOne) {
    TUrlRecorder recorder;
    TDesktopShell().OpenDocument(QStringLiteral("notes/plan.txt"), QStringLiteral("ignored"));
    TDesktopShell().OpenDocument(QString(), QString());
    const QList<QUrl> opened = recorder.TakeOpened();
    // Two calls, one address: the empty path adds nothing.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), QDir::current().absoluteFilePath("notes/plan.txt"));
}

TEST(DesktopShellOpenUrl, SendsAddressesAsTheyAreAndAnythingElseAsAPath) {
    const auto path = [](const QString& relative) {
        return QUrl::fromLocalFile(QDir::current().absoluteFilePath(relative))
            .toString(QUrl::FullyEncoded);
    };
    struct Case {
        QString target;
        QString opened; // empty: nothing is opened
    };
    const Case cases[] = {
        {"http://example.com/Tasklume/index.htm?from=app",
         "http://example.com/Tasklume/index.htm?from=app"},
        {"https://example.com:8080/a", "https://example.com:8080/a"},
        {"HTTP://Example.com/", "http://example.com/"},
        {"ftp://example.com/file.zip", "ftp://example.com/file.zip"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"file:///tmp/report.html", "file:///tmp/report.html"},
        {"/home/user/My Notes.txt", "file:///home/user/My%20Notes.txt"},
        {"Tasklume.exe", path("Tasklume.exe")},
        // Other schemes are not addresses the program hands out.
        {"javascript:alert(1)", path("javascript:alert(1)")},
        // Malformed addresses are dropped instead of being opened as files.
        {"http://example.com/a b", ""},
        {"http://exa mple.com/", ""},
    };
    TUrlRecorder recorder;
    for (const Case& c : cases) {
        TDesktopShell().OpenUrl(c.target);
        const QList<QUrl> opened = recorder.TakeOpened();
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty()) << c.target.toStdString();
            continue;
        }
        ASSERT_EQ(opened.size(), 1) << c.target.toStdString();
        // Compared fully encoded, so the space in "My Notes.txt" must show as %20; the default
        // form would decode it and hide a difference.
        EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), c.opened) << c.target.toStdString();
    }
}

#include "DesktopShellTest.moc"
