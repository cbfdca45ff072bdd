#pragma once

#include "widgets/BaseF.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class TDataFiles;
class THotKeyEdit;
class THotKeys;
class TSecretStore;
class TSettingsApplier;
class TSyncPage;
struct TSyncStatus;
class TTrayHost;
class TWindowPlacement;

// The options: start at log-on, the update check, the global hot key,
// edge snapping, stay-on-top and the sync account (`TSyncPage`). Every showing loads the controls
// from the configuration; OK stores them all in the document (the file follows at the next save)
// and has the main window apply them; Cancel changes nothing.
class TOptionsForm final : public TBaseForm {
    Q_OBJECT

public:
    static inline const QString kHotKeysMissing =
        QStringLiteral("Global hot keys are not available on this desktop.");
    static inline const QString kPlacedByDesktop =
        QStringLiteral("This desktop places windows itself: edge snapping and the saved window "
                       "place are off.");

    // `hotKeys` says whether the desktop offers global hot keys and what
    // it made of the combination; `placement` whether the program may
    // place its windows; `applier` brings the running program in line
    // after OK; `secrets` keeps the sync account's password.
    TOptionsForm(TDataFiles& files, TSettingsApplier& applier, const THotKeys& hotKeys,
                 const TWindowPlacement& placement, const TTrayHost& tray, TSecretStore& secrets,
                 QWidget* parent = nullptr);

    // Shows the dialog modally unless it is showing already.
    void EditOptions();

    // The text of a combination: "Shift + Ctrl + T", "Ctrl", "F3"...
    static QString HotKeyToString(int keyCode, int modifiers);

    int CapturedKey() const { return capturedKey_; }
    int CapturedShift() const { return capturedShift_; }

    // Where the sync stands, shown on the "Sync" page.
    void ShowSyncStatus(const TSyncStatus& status);

signals:
    // OK changed the sync account, its password or a tab's calendar.
    void syncAccountChanged();

protected:
    void FormShow() override;
    void done(int result) override;

private:
    void CreateControls();
    QWidget* CreateGeneralPage();
    QWidget* CreateAppearancePage();
    void FitHeightToPages();
    void LoadControls();
    void UpdateHotKeyEdit();
    void ShowHotKeyDescription();
    void DescribeStartup(bool trayAvailable);
    void ShowCapturedKey();
    void HotKeyEditKeyDown(int code, int modifiers);
    void HotKeyEditKeyUp();
    void OkButtonClick();
    void StoreControls();

    TDataFiles& files_;
    TSettingsApplier& applier_;
    const THotKeys& hotKeys_;
    const TWindowPlacement& placement_;
    const TTrayHost& tray_;
    // What was last pressed in the hot key box, or loaded; below 20 means
    // no key.
    int capturedKey_ = 0;
    int capturedShift_ = 0;

    QTabWidget* pageControl_ = nullptr;
    QGroupBox* startupGroup_ = nullptr;
    QButtonGroup* startupRG_ = nullptr;
    QGroupBox* hotkeyGB_ = nullptr;
    QRadioButton* hotKeyDisabledCB_ = nullptr;
    QRadioButton* hotKeyEnabledCB_ = nullptr;
    THotKeyEdit* hotKeyEdit_ = nullptr;
    QLabel* hotKeysMissing_ = nullptr;
    QLabel* hotKeyDescription_ = nullptr;
    QLabel* placedByDesktop_ = nullptr;
    QCheckBox* updateCB_ = nullptr;
    QCheckBox* stickWindowCB_ = nullptr;
    QCheckBox* alwaysOnTopCB_ = nullptr;
    QCheckBox* specialFxCB_ = nullptr;
    TSyncPage* syncPage_ = nullptr;
};
