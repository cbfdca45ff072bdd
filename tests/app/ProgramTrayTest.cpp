// The real program on the desktops users run: without any tray (openbox
// alone, as a stock GNOME), with an XEmbed tray that comes and goes
// (trayer), and with a StatusNotifierItem watcher on the session bus, as
// Plasma and GNOME's AppIndicator extension offer it.

#include "support/FakeStatusNotifierWatcher.h"
#include "support/RealProgramFixture.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QRect>
#include <gtest/gtest.h>

namespace {

class ProgramTray : public TRealProgramFixture {
protected:
    // The main window, mapped or not: the largest window named after the
    // program (the tray icon is one too).
    QString MainWindowOf(QProcess* process) const {
        QString main;
        int largest = 0;
        for (const QString& window : WindowsOf(process, "Tasklume", false)) {
            const QRect geometry = WindowGeometry(window);
            if (geometry.width() * geometry.height() > largest) {
                largest = geometry.width() * geometry.height();
                main = window;
            }
        }
        return main;
    }
    static QString Property(const QString& window, const char* name) {
        return RunTool({"xprop", "-id", window, name});
    }
    // Minimised as the window manager keeps it: iconic, marked hidden, and
    // still in its list of clients, where task bars find it.
    static bool Iconic(const QString& window) {
        return Property(window, "WM_STATE").contains("Iconic") &&
               Property(window, "_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN") &&
               InClientList(window);
    }
    static bool InClientList(const QString& window) {
        const QString list = RunTool({"xprop", "-root", "_NET_CLIENT_LIST"});
        const QString id = QStringLiteral("0x%1").arg(window.toULong(), 0, 16);
        return list.section('#', 1).split(',').contains(' ' + id);
    }
    // Hidden the designed way: no longer mapped, nor a client of the
    // window manager.
    bool Withdrawn(QProcess* process, const QString& window) const {
        return !VisibleWindows(process).contains(window) && !InClientList(window);
    }
    void PressHide(const QString& window) const {
        // The hide button fills the top right corner of the title strip.
        const QRect geometry = WindowGeometry(window);
        RunTool({"xdotool", "mousemove", QString::number(geometry.right() - 11),
                 QString::number(geometry.top() + 12), "click", "1"});
    }
    void EndWithSignal(QProcess* process) {
        process->terminate();
        ASSERT_TRUE(process->waitForFinished(10000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }
};

} // namespace

TEST_F(ProgramTray, WithoutATrayHideAndAMinimizedStartGoToTheTaskBar) {
    QProcess* process = Start();
    QString window;
    ASSERT_TRUE(WaitFor([&] { return !VisibleWindows(process).isEmpty(); }));
    window = MainWindowOf(process);
    PressHide(window);
    ASSERT_TRUE(WaitFor([&] { return Iconic(window); }))
        << "WM_STATE: " << Property(window, "WM_STATE").toStdString();

    // As a task bar does it: the window manager is asked to activate it.
    RunTool({"xdotool", "windowactivate", window});
    EXPECT_TRUE(
        WaitFor([&] { return !Iconic(window) && VisibleWindows(process).contains(window); }));
    EndWithSignal(process);

    QProcess* minimized = Start({"minimize"});
    ASSERT_TRUE(WaitFor([&] { return !(window = MainWindowOf(minimized)).isEmpty(); }));
    EXPECT_TRUE(WaitFor([&] { return Iconic(window); })) << "found on the task bar from the start";
    EndWithSignal(minimized);
}

TEST_F(ProgramTray, ATrayThatComesAndGoesChangesWhereHideGoes) {
    QProcess* process = Start();
    ASSERT_TRUE(WaitFor([&] { return !VisibleWindows(process).isEmpty(); }));
    const QString window = MainWindowOf(process);

    if (!StartTrayHost())
        GTEST_SKIP() << "trayer is not installed";
    const bool docked = WaitFor([&] { return !TrayIconWindow(process).isEmpty(); });
    PressHide(window);
    const bool hidden = WaitFor([&] { return Withdrawn(process, window); });
    StopTrayHost();
    ASSERT_TRUE(docked) << "the icon came when the tray did";
    ASSERT_TRUE(hidden) << "Hide hides to the tray again";
    EXPECT_TRUE(WaitFor([&] { return Iconic(window); }))
        << "the hidden window comes back to the task bar when the tray goes";
}

namespace {

const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

void Send(const QString& service, const QString& path, const QString& interface,
          const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    // The program may answer only once a window it opens closes.
    QDBusConnection::sessionBus().send(call);
}

QVariant ItemProperty(const QString& item, const QString& name) {
    const QDBusMessage reply =
        Call(item, kItemPath, "org.freedesktop.DBus.Properties", "Get", {kItemInterface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// The sizes of an icon given as pixmaps (a(iiay)), those with pixels.
QList<QSize> PixmapSizes(const QDBusArgument& pixmaps) {
    QList<QSize> sizes;
    pixmaps.beginArray();
    while (!pixmaps.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        pixmaps.beginStructure();
        pixmaps >> width >> height >> pixels;
        pixmaps.endStructure();
        if (!pixels.isEmpty() && pixels.size() == width * height * 4)
            sizes << QSize(width, height);
    }
    pixmaps.endArray();
    return sizes;
}

struct TMenuEntry {
    int id = 0;
    QString label;
    bool enabled = true;
};

// The menu's entries in their order, depth first (ia{sv}av).
void ReadLayout(const QDBusArgument& node, QList<TMenuEntry>& entries, bool isRoot) {
    int id = 0;
    QVariantMap properties;
    node.beginStructure();
    node >> id >> properties;
    if (!isRoot) {
        const bool separator = properties.value("type").toString() == "separator";
        if (properties.value("visible", true).toBool())
            entries.append({id,
                            separator ? QStringLiteral("-") : properties.value("label").toString(),
                            properties.value("enabled", true).toBool()});
    }
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        ReadLayout(child.variant().value<QDBusArgument>(), entries, false);
    }
    node.endArray();
    node.endStructure();
}

QList<TMenuEntry> MenuOf(const QString& item, const QString& menuPath) {
    const QDBusMessage reply =
        Call(item, menuPath, kMenuInterface, "GetLayout", {0, -1, QStringList()});
    QList<TMenuEntry> entries;
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
        ReadLayout(reply.arguments().at(1).value<QDBusArgument>(), entries, true);
    return entries;
}

void ClickMenuEntry(const QString& item, const QString& menuPath, int id) {
    Send(item, menuPath, kMenuInterface, "Event",
         {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
}

} // namespace

TEST_F(ProgramTray, TheIconItsMenuAndAClickWorkThroughAStatusNotifierWatcher) {
    TFakeStatusNotifierWatcher watcher;
    if (!watcher.Registered())
        GTEST_SKIP() << "needs a session bus (test.sh provides one)";
    QProcess* process = Start({"minimize"});
    ASSERT_TRUE(WaitFor([&] { return !watcher.Items().isEmpty(); }))
        << "the program registered no item with the watcher";
    const QString item = watcher.Items().first();

    EXPECT_EQ(ItemProperty(item, "Title").toString(), "Tasklume");
    const QString iconName = ItemProperty(item, "IconName").toString();
    const QList<QSize> pixmaps =
        PixmapSizes(ItemProperty(item, "IconPixmap").value<QDBusArgument>());
    EXPECT_TRUE(!iconName.isEmpty() || !pixmaps.isEmpty()) << "the item has an icon";
    const QDBusArgument toolTip = ItemProperty(item, "ToolTip").value<QDBusArgument>();
    QString toolTipIcon;
    QString toolTipTitle;
    QString toolTipText;
    toolTip.beginStructure();
    toolTip >> toolTipIcon;
    PixmapSizes(toolTip);
    toolTip >> toolTipTitle >> toolTipText;
    toolTip.endStructure();
    EXPECT_EQ(toolTipTitle, "Tasklume");

    const QString menuPath = ItemProperty(item, "Menu").value<QDBusObjectPath>().path();
    ASSERT_FALSE(menuPath.isEmpty()) << "the item names its menu";
    const QList<TMenuEntry> menu = MenuOf(item, menuPath);
    QStringList labels;
    for (const TMenuEntry& entry : menu)
        labels << entry.label;
    EXPECT_EQ(labels,
              (QStringList{"_Open", "-", "_Add Task", "-", "_Help", "_About", "-", "E_xit"}));

    // A click on the icon shows the window.
    Call(item, kItemPath, kItemInterface, "Activate", {0, 0});
    EXPECT_TRUE(WaitFor([&] { return !VisibleWindows(process).isEmpty(); }));

    // Exit from the menu ends the program, even with a modal window open.
    const auto idOf = [&](const QString& label) {
        for (const TMenuEntry& entry : menu)
            if (entry.label == label)
                return entry.id;
        return -1;
    };
    ClickMenuEntry(item, menuPath, idOf("_Add Task"));
    ASSERT_TRUE(WaitFor([&] { return !VisibleWindows(process, "Add New Task").isEmpty(); }));
    ClickMenuEntry(item, menuPath, idOf("E_xit"));
    ASSERT_TRUE(process->waitForFinished(10000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
}
