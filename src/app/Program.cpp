#include "app/Program.h"

#include "app/Application.h"
#include "app/ProgramWindows.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "data/DataFiles.h"
#include "reminders/ReminderHold.h"
#include "reminders/SchedulerU.h"
#include "reminders/YellowF.h"
#include "system/HotKeyU.h"
#include "system/LiveUpdaterU.h"
#include "system/PlatformServices.h"
#include "ui/common/GuardedCommand.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/Pictures.h"
#include "ui/common/TaskFinisher.h"
#include "ui/dialogs/OptionsF.h"
#include "util/Clock.h"
#include "util/TempFiles.h"
#include "widgets/DaStickyFormU.h"
#include "widgets/KeyboardButton.h"

#include <QSessionManager>
#include <cstdio>

namespace {

// Window placement, edge snapping and the key grab need X11: in a Wayland
// session the program runs through XWayland unless the user chose a
// platform.
void PreferX11() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

void ShowFatalError(const QString& text) {
    TMessageBoxes::Current().Show(QStringLiteral("Fatal error"), TMessageBoxes::Icon::Error,
                                  TMessageBoxes::Buttons::Ok, text);
}

bool LoadDataFiles(TDataFiles& files) {
    switch (files.LoadDataFiles()) {
    case TDataFiles::LoadResult::Loaded:
        return true;
    case TDataFiles::LoadResult::ConfigurationUnreadable:
        ShowFatalError(QStringLiteral("Error reading configuration!"));
        return false;
    case TDataFiles::LoadResult::TasksUnreadable:
        ShowFatalError(QStringLiteral("Error reading task data!"));
        return false;
    }
    return false;
}

} // namespace

int RunTasklume(int argc, char* argv[]) {
    PreferX11();
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tasklume"));
    QApplication::setOrganizationName(QStringLiteral("Korvane"));
    // The program lives on in the tray when its window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAccessibleControls();

    TSingleInstance instance;
    try {
        if (!instance.TryBecomeFirst()) {
            instance.SendActivation();
            return 0;
        }
    } catch (const TError& error) {
        ShowFatalError(error.message());
        return 1;
    }

    SeedRandomGenerator();
    QApplication::setWindowIcon(Pictures::AppIcon());
    const TClock& clock = TClock::System();
    TDataFiles files(TDataPaths::InFolder(QApplication::applicationDirPath()), clock);
    if (!LoadDataFiles(files))
        return 0;

    const auto services = TPlatformServices::ForPlatform(QGuiApplication::platformName());
    if (!services->Placement().CanPlaceWindows()) {
        TDaStickyForm::SetMovesByWindowSystem(true);
        // Said once at start, for whoever wonders why the window opens
        // elsewhere; the options say it too.
        std::fprintf(stderr, "Tasklume: %s\n", qPrintable(TOptionsForm::kPlacedByDesktop));
    }
    TScheduler scheduler(clock);
    THotKeys hotKeys(services->HotKeys());
    TLiveUpdater updater;
    updater.start();
    TTaskFinisher finisher(clock);
    TReminderHold reminderHold(clock, files.Tasks());
    TYellowList notes;
    TProgramWindows windows(files, clock, *services,
                            {scheduler, hotKeys, updater, notes, finisher, reminderHold},
                            QApplication::arguments().mid(1));
    TMainForm& mainForm = windows.Main();
    QObject::connect(&instance, &TSingleInstance::activationRequested, &mainForm,
                     [&mainForm] { RunGuarded([&] { mainForm.RestoreMainWindow(); }); });

    // The end of the desktop session or a termination request ends the
    // program at once, whatever window is open, saving the data first.
    TTerminationSignals termination;
    QObject::connect(&termination, &TTerminationSignals::terminationRequested, &mainForm,
                     &TMainForm::EndNow);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm,
                     [&mainForm](QSessionManager&) { mainForm.EndNow(); });
    // Every event loop ends, the nested ones of modal windows too; a quit
    // request would wait for each window to agree to close.
    bool ended = false;
    QObject::connect(&mainForm, &TMainForm::ended, &app, [&ended] {
        ended = true;
        QCoreApplication::exit(0);
    });

    mainForm.ShowAtStart();
    // Showing the window lets events through: a termination request among
    // them ended the program before there was an event loop to end.
    return ended ? 0 : app.exec();
}
