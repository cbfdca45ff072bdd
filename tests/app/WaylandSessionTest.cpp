// The real program in a real Wayland compositor: weston with its headless
// back end (drawn by the CPU, so that the compositor's own screenshots
// show what is on its screen), once with XWayland, as a Wayland session of
// GNOME or Plasma runs the program, and once as a native Wayland client.

#include "support/PrivateSessionBus.h"
#include "support/RealProgramFixture.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>

namespace {

constexpr QSize kScreen(1280, 800);
const QString kPlacedByDesktop = QStringLiteral(
    "Tasklume: This desktop places windows itself: edge snapping and the saved window place "
    "are off.");

// A weston of the test's own, its socket in the test's runtime folder.
class TWeston {
public:
    ~TWeston() {
        compositor_.terminate();
        if (!compositor_.waitForFinished(5000)) {
            compositor_.kill();
            compositor_.waitForFinished(3000);
        }
    }

    static QString MissingTool(bool xwayland) {
        for (const char* tool : {"weston", "weston-screenshooter", "xdotool", "xwininfo"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
        if (xwayland && QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty())
            return QStringLiteral("Xwayland is not installed");
        return {};
    }

    // False when weston did not start; Log() says why. `nested` runs it in
    // a window on the test's X display instead of headless, so that it has
    // a seat with a pointer and a keyboard, driven there with xdotool.
    bool Start(const QString& runtime, bool xwayland, bool nested = false) {
        runtime_ = runtime;
        socket_ = QStringLiteral("tasklume-%1").arg(QCoreApplication::applicationPid());
        QStringList arguments{nested ? "--backend=x11-backend.so" : "--backend=headless-backend.so",
                              "--use-pixman", QStringLiteral("--width=%1").arg(kScreen.width()),
                              QStringLiteral("--height=%1").arg(kScreen.height()),
                              "--socket=" + socket_, "--idle-time=0",
                              // Lets weston-screenshooter take the screen.
                              "--debug", "--log=" + shots_.Path("weston.log")};
        if (xwayland)
            arguments << "--xwayland";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime_);
        if (!nested)
            environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        compositor_.setProcessEnvironment(environment);
        compositor_.setProcessChannelMode(QProcess::MergedChannels);
        compositor_.start("weston", arguments);
        if (!compositor_.waitForStarted(5000))
            return false;
        return WaitFor([&] {
            if (!QFile::exists(runtime_ + "/" + socket_))
                return false;
            if (!xwayland)
                return true;
            // Weston starts XWayland on the first X client of this display.
            const QRegularExpressionMatch display =
                QRegularExpression("xserver listening on display (:\\d+)").match(Log());
            xDisplay_ = display.captured(1);
            return display.hasMatch();
        });
    }

    QString Socket() const { return socket_; }
    // Where a nested weston's screen begins on the test's X display.
    QPoint Origin() const {
        const QString window = RunTool({"xdotool", "search", "--class", "^Weston Compositor$"});
        const QString info = RunTool({"xwininfo", "-id", window.section('\n', 0, 0)});
        const auto value = [&](const char* name) {
            return QRegularExpression(QString::fromLatin1(name) + ":\\s+(-?\\d+)")
                .match(info)
                .captured(1)
                .toInt();
        };
        return {value("Absolute upper-left X"), value("Absolute upper-left Y")};
    }
    QString XDisplay() const { return xDisplay_; }
    QString Log() const { return QString::fromUtf8(shots_.Read("weston.log")); }

    // What the compositor shows on its screen.
    QImage Screenshot() const {
        QProcess shooter;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime_);
        environment.insert("WAYLAND_DISPLAY", socket_);
        shooter.setProcessEnvironment(environment);
        shooter.setWorkingDirectory(shots_.Root());
        shooter.start("weston-screenshooter", {});
        if (!shooter.waitForFinished(10000))
            shooter.kill();
        QDir folder(shots_.Root());
        QImage shot;
        for (const QString& name : folder.entryList({"wayland-screenshot-*.png"})) {
            shot.load(folder.filePath(name));
            folder.remove(name);
        }
        return shot.convertToFormat(QImage::Format_RGB32);
    }

private:
    TTestFolder shots_;
    QProcess compositor_;
    QString runtime_;
    QString socket_;
    QString xDisplay_;
};

// The part of the screen below weston's panel (whose clock changes) where
// `after` differs clearly from `before`: a window, not its faint shadow.
QRect ChangedRect(const QImage& before, const QImage& after) {
    constexpr int kPanelHeight = 32;
    constexpr int kClearly = 60;
    QRect changed;
    if (before.size() != after.size())
        return changed;
    for (int y = kPanelHeight; y < after.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        for (int x = 0; x < after.width(); ++x) {
            const int difference =
                std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                          std::abs(qBlue(a[x]) - qBlue(b[x]))});
            if (difference > kClearly)
                changed |= QRect(x, y, 1, 1);
        }
    }
    return changed;
}

class WaylandSessionTest : public TRealProgramFixture {
protected:
    void StartCompositor(bool xwayland, bool nested = false) {
        if (const QString missing = TWeston::MissingTool(xwayland); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(bus.Start());
        ASSERT_TRUE(weston.Start(runtime.Root(), xwayland, nested)) << weston.Log().toStdString();
        // The shell draws its background a moment after the start.
        ASSERT_TRUE(WaitFor([&] {
            const QImage shot = weston.Screenshot();
            const bool settled =
                shot.size() == kScreen && qGray(shot.pixel(640, 400)) > 0 && shot == emptyScreen;
            emptyScreen = shot;
            return settled;
        })) << weston.Log().toStdString();
    }
    // The rectangle the program's window covers on the compositor's
    // screen, once it is there.
    QRect WindowOnScreen() {
        QRect shown;
        WaitFor([&] {
            shown = ChangedRect(emptyScreen, weston.Screenshot());
            return shown.width() > 200 && shown.height() > 200;
        });
        return shown;
    }
    // The main window's saved place, for the program to open there.
    void SavePlace(QRect place) {
        QDir().mkpath(settings.Path("Korvane"));
        settings.Write("Korvane/Tasklume.conf",
                       QStringLiteral("[FormPosition]\nLeft=%1\nTop=%2\nWidth=%3\nHeight=%4\n"
                                      "Maximized=0\n")
                           .arg(place.left())
                           .arg(place.top())
                           .arg(place.width())
                           .arg(place.height())
                           .toUtf8());
    }
    // The program runs in the compositor's session, through XWayland.
    void RunThroughXWayland() {
        adjustEnvironment = [this](QProcessEnvironment& environment) {
            environment.insert("DISPLAY", weston.XDisplay());
            environment.insert("WAYLAND_DISPLAY", weston.Socket());
            environment.insert("XDG_SESSION_TYPE", "wayland");
            environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
        };
    }
    QString OnXWayland(QStringList command) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", weston.XDisplay());
        tool.setProcessEnvironment(environment);
        tool.start(command.takeFirst(), command);
        tool.waitForFinished(5000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    TPrivateSessionBus bus;
    TWeston weston;
    QImage emptyScreen;
};

} // namespace

void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

// In a Wayland session with XWayland the program is an X11 client, so that
// it can put its window back where the user left it.
TEST_F(WaylandSessionTest, ThroughXWaylandTheWindowReopensAtItsSavedPlace) {
    StartCompositor(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    const QRect saved(300, 200, 640, 480);
    SavePlace(saved);
    RunThroughXWayland();
    channelMode = QProcess::MergedChannels;
    QProcess* tasklume = Start();

    // Its window is an X11 window of XWayland...
    EXPECT_TRUE(WaitFor([&] {
        return !OnXWayland({"xdotool", "search", "--onlyvisible", "--name", "^Tasklume$"})
                    .isEmpty();
    })) << weston.Log().toStdString();
    // ...and stands where it was left, on the compositor's screen (which
    // draws a one-pixel outline around it).
    const QRect shown = WindowOnScreen();
    EXPECT_TRUE(saved.adjusted(-1, -1, 1, 1).contains(shown) && shown.contains(saved))
        << ::testing::PrintToString(shown);
    tasklume->terminate();
    EXPECT_TRUE(tasklume->waitForFinished(10000));
    EXPECT_EQ(tasklume->exitCode(), 0);
    EXPECT_FALSE(QString::fromUtf8(tasklume->readAll()).contains(kPlacedByDesktop));
}

// Weston has no tray, so a start with "minimize" asks for the task bar.
// Weston's X11 window manager knows no minimised windows (it keeps neither
// WM_STATE Iconic nor _NET_WM_STATE_HIDDEN, nor a client list): the window
// stays on its screen, where the user finds it, rather than vanishing.
TEST_F(WaylandSessionTest, WithoutATrayAMinimizedStartStaysWhereTheUserFindsIt) {
    StartCompositor(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    RunThroughXWayland();
    QProcess* tasklume = Start({"minimize"});

    QString window;
    EXPECT_TRUE(WaitFor([&] {
        window = OnXWayland({"xdotool", "search", "--onlyvisible", "--name", "^Tasklume$"});
        return !window.isEmpty();
    })) << weston.Log().toStdString();
    const QRect shown = WindowOnScreen();
    EXPECT_GE(shown.width(), 300) << ::testing::PrintToString(shown);
    EXPECT_GE(shown.height(), 400);
    EXPECT_FALSE(OnXWayland({"xprop", "-id", window, "WM_STATE"}).contains("Withdrawn"));
    tasklume->terminate();
    EXPECT_TRUE(tasklume->waitForFinished(10000));
    EXPECT_EQ(tasklume->exitCode(), 0);
}

// Hide without a tray minimises the window, never withdraws it. Weston's
// window manager ignores a request to minimise, so the window stays on
// screen, in reach. Weston runs nested in a window on the test's X display
// here: only then has it a pointer, which xdotool moves there.
TEST_F(WaylandSessionTest, WithoutATrayHideLeavesTheWindowInReach) {
    StartCompositor(true, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    const QRect place(300, 200, 640, 480);
    SavePlace(place);
    RunThroughXWayland();
    QProcess* tasklume = Start();
    QString window;
    ASSERT_TRUE(WaitFor([&] {
        window = OnXWayland({"xdotool", "search", "--onlyvisible", "--name", "^Tasklume$"});
        return !window.isEmpty();
    })) << weston.Log().toStdString();
    // The window maps first, then goes to its place.
    ASSERT_TRUE(WaitFor([&] { return place.adjusted(-1, -1, 1, 1).contains(WindowOnScreen()); }))
        << ::testing::PrintToString(WindowOnScreen());

    // The hide button fills the top right corner of the title strip.
    const QPoint hide = weston.Origin() + place.topRight() + QPoint(-11, 12);
    RunTool({"xdotool", "mousemove", QString::number(hide.x()), QString::number(hide.y())});
    QTest::qWait(200);
    RunTool({"xdotool", "click", "1"});
    QTest::qWait(500);
    EXPECT_TRUE(OnXWayland({"xwininfo", "-id", window}).contains("IsViewable"));
    // Whole and on weston's screen; a click that lands on the title strip
    // instead of the button may have moved it.
    const QRect after = WindowOnScreen();
    EXPECT_GE(after.width(), place.width() - 2) << ::testing::PrintToString(after);
    EXPECT_GE(after.height(), place.height() - 2);
    tasklume->terminate();
    EXPECT_TRUE(tasklume->waitForFinished(10000));
    EXPECT_EQ(tasklume->exitCode(), 0);
}

// Without XWayland the program is a native Wayland client: the compositor
// places its windows, and it says so once; Qt has nothing to warn about.
TEST_F(WaylandSessionTest, AsANativeClientItShowsItsWindowWithoutPositionsOrWarnings) {
    StartCompositor(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    // Under the sanitizers the program finds the suppressions of what Qt's
    // Wayland plugin leaves behind at exit in LSAN_OPTIONS, as every test does.
    adjustEnvironment = [this](QProcessEnvironment& environment) {
        environment.remove("DISPLAY");
        environment.insert("WAYLAND_DISPLAY", weston.Socket());
        environment.insert("QT_QPA_PLATFORM", "wayland");
        environment.insert("XDG_SESSION_TYPE", "wayland");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    };
    channelMode = QProcess::MergedChannels;
    QProcess* tasklume = Start();

    const QRect shown = WindowOnScreen();
    EXPECT_GE(shown.width(), 400) << weston.Log().toStdString();
    EXPECT_GE(shown.height(), 400);
    tasklume->terminate();
    EXPECT_TRUE(tasklume->waitForFinished(10000));
    EXPECT_EQ(tasklume->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tasklume->exitCode(), 0);
    // Its one line, once, and no other of its own; no warning of Qt's, such
    // as "qt.qpa.wayland: Wayland does not support QWindow::requestActivate()"
    // or "QWidget::setGeometry: ...". What system libraries may write
    // besides is theirs.
    const QString output = QString::fromUtf8(tasklume->readAll());
    EXPECT_EQ(output.count(kPlacedByDesktop), 1) << output.toStdString();
    const QRegularExpression qtWarning("^(qt\\.[\\w.]+: |Q[A-Za-z]+::)");
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts)) {
        EXPECT_FALSE(line.startsWith("Tasklume:") && line.trimmed() != kPlacedByDesktop)
            << line.toStdString();
        EXPECT_FALSE(qtWarning.match(line).hasMatch()) << line.toStdString();
        EXPECT_FALSE(line.contains("does not support")) << line.toStdString();
    }
}
