#include "support/ProgramFixture.h"

#include "support/ModalWindows.h"
#include "system/linux/FormPosU.h"
#include "system/linux/XcbHotKeyGrabber.h"
#include "system/linux/XdgAutoStarter.h"
#include "widgets/BaseF.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

TProgramFixture::TProgramFixture() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.Root());
    folder.Write("Backup.xml", SuppliedFile("Backup.xml"));
    folder.Write("DefaultTasks.xml", SuppliedFile("DefaultTasks.xml"));
    folder.Write("Data.xml", QuietConfiguration());
    qputenv("XDG_CONFIG_HOME", autostartHome.Root().toUtf8());
    qputenv("XDG_CONFIG_DIRS", autostartSystem.Root().toUtf8());
    MakeServices(nullptr, nullptr);
}

void TProgramFixture::UseNotifications(std::unique_ptr<TNotifications> notifications) {
    EndRun();
    MakeServices(std::move(notifications), nullptr);
}

void TProgramFixture::UseSleepWatch(std::unique_ptr<TSleepWatch> sleepWatch) {
    EndRun();
    MakeServices(nullptr, std::move(sleepWatch));
}

void TProgramFixture::MakeServices(std::unique_ptr<TNotifications> notifications,
                                   std::unique_ptr<TSleepWatch> sleepWatch) {
    TPlatformServices::Parts parts;
    parts.notifications = std::move(notifications);
    parts.sleepWatch = std::move(sleepWatch);
    parts.placement = std::make_unique<TFormPos>();
    auto recordingShell = std::make_unique<TRecordingShell>();
    shell = recordingShell.get();
    parts.shell = std::move(recordingShell);
    auto recordingSound = std::make_unique<TRecordingSound>();
    sound = recordingSound.get();
    parts.sound = std::move(recordingSound);
    parts.hotKeys = std::make_unique<TXcbHotKeyGrabber>(TXcbHotKeyGrabber::SessionConnection());
    parts.autoStarter = std::make_unique<TXdgAutoStarter>(QStringLiteral("/opt/tasklume/tasklume"));
    auto fixedTray = std::make_unique<TFixedTrayHost>();
    tray = fixedTray.get();
    parts.tray = std::move(fixedTray);
    services = std::make_unique<TPlatformServices>(std::move(parts));
}

TProgramFixture::~TProgramFixture() {
    EndRun();
}

void TProgramFixture::EndRun() {
    windows.reset();
    TBaseForm::SetMainForm(nullptr);
    notes.reset();
    finisher.reset();
    reminderHold.reset();
    updater.reset();
    hotKeys.reset();
    scheduler.reset();
}

void TProgramFixture::WriteTasks(const QByteArray& xml) const {
    folder.Write("Tasks.xml", xml);
}

void TProgramFixture::WriteConfiguration(const QByteArray& xml) const {
    folder.Write("Data.xml", xml);
}

TProgramWindows& TProgramFixture::Start(const QStringList& arguments, QSize size) {
    EndRun();
    files = std::make_unique<TDataFiles>(TDataPaths::InFolder(folder.Root()), clock);
    EXPECT_EQ(files->LoadDataFiles(), TDataFiles::LoadResult::Loaded);
    scheduler = std::make_unique<TScheduler>(clock);
    hotKeys = std::make_unique<THotKeys>(services->HotKeys());
    updater = std::make_unique<TLiveUpdater>();
    updater->start();
    finisher = std::make_unique<TTaskFinisher>(clock);
    reminderHold = std::make_unique<TReminderHold>(clock, files->Tasks());
    notes = std::make_unique<TYellowList>();
    windows = std::make_unique<TProgramWindows>(
        *files, clock, *services,
        TProcessWide{*scheduler, *hotKeys, *updater, *notes, *finisher, *reminderHold}, arguments);
    TMainForm& main = windows->Main();
    main.resize(size);
    main.ShowAtStart();
    if (!main.StartsMinimized()) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    return *windows;
}

void TProgramFixture::Quit() {
    EXPECT_TRUE(Main().close());
    EndRun();
    files.reset();
}

void TProgramFixture::Tick(qint64 milliseconds) {
    clock.Advance(milliseconds);
    scheduler->TimerTick();
}

QWidget* TProgramFixture::Child(const char* name) const {
    return Main().findChild<QWidget*>(QLatin1String(name));
}

QStringList TProgramFixture::Shown() const {
    QStringList texts;
    for (const auto& box : boxes.shown())
        texts << box.caption + QStringLiteral(": ") + box.text;
    return texts;
}

bool TProgramFixture::AnswerModal(const std::function<void()>& action,
                                  const std::function<void(QWidget*)>& answer) {
    QWidget* const before = QApplication::activeModalWidget();
    const bool answered = AnswerModalWindow(action, answer);
    // The user is back in the window that was active before, as after
    // closing a dialog, and the keys go there again.
    QWidget* back = before ? before : (windows ? &windows->Main() : nullptr);
    if (back && back->isVisible()) {
        back->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(back));
    }
    return answered;
}

QString TProgramFixture::CaptionOfModal(const std::function<void()>& action) {
    QString caption;
    AnswerModal(action, [&](QWidget* modal) {
        caption = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    return caption;
}

QString TProgramFixture::EditorOpenedBy(const std::function<void()>& action) {
    QString opened;
    AnswerModal(action, [&](QWidget* modal) {
        if (modal != &windows->TaskForm()) {
            opened = QStringLiteral("not the editor: ") + modal->windowTitle();
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        const auto* pages = modal->findChild<QTabWidget*>(QStringLiteral("TaskPageControl"));
        const QString subject = modal->findChild<QLineEdit*>(QStringLiteral("SubjectEdit"))->text();
        if (modal->windowTitle() == QLatin1String("Add New Task"))
            opened = QStringLiteral("new");
        else if (pages->currentWidget()->objectName() == QLatin1String("DetailsPage"))
            opened = QStringLiteral("view ") + subject;
        else
            opened = QStringLiteral("edit ") + subject;
        modal->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
    });
    return opened;
}
