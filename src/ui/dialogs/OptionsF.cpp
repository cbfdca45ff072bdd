#include "ui/dialogs/OptionsF.h"

#include "data/DataFiles.h"
#include "data/HotKeySettings.h"
#include "system/HotKeyU.h"
#include "system/TrayHost.h"
#include "system/WindowPlacement.h"
#include "ui/common/GuardedCommand.h"
#include "ui/common/Pictures.h"
#include "ui/common/SettingsApplier.h"
#include "ui/dialogs/HotKeyEdit.h"
#include "ui/dialogs/SyncPage.h"
#include "util/VirtualKeys.h"
#include "widgets/AccessibleNames.h"
#include "widgets/DaColors.h"
#include "widgets/ObjectNames.h"
#include "widgets/PlainLabel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr QSize kFormSize(366, 420);
constexpr int kMargin = 10;
constexpr QSize kButtonSize(75, 25);
// Codes below this are no key: nothing, or a modifier pressed alone.
constexpr int kFirstKey = 20;
const QString kNone = QStringLiteral("None");

// A gear over a blue square, for the header.
QPixmap OptionsPicture() {
    return Pictures::ToolbarIcon(Pictures::ToolbarPicture::Options).pixmap(QSize(32, 32));
}

} // namespace

TOptionsForm::TOptionsForm(TDataFiles& files, TSettingsApplier& applier, const THotKeys& hotKeys,
                           const TWindowPlacement& placement, const TTrayHost& tray,
                           TSecretStore& secrets, QWidget* parent)
    : TBaseForm(parent), files_(files), applier_(applier), hotKeys_(hotKeys), placement_(placement),
      tray_(tray) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));
    SetTitle(QStringLiteral("Options"));
    SetSubTitle(QStringLiteral("Change the configuration"));
    SetIcon(OptionsPicture());
    resize(kFormSize);
    syncPage_ = new TSyncPage(files_, secrets);
    CreateControls();
    connect(syncPage_, &TSyncPage::roomChanged, this, [this] {
        if (isVisible())
            FitHeightToPages();
    });
}

void TOptionsForm::CreateControls() {
    pageControl_ = Named(new QTabWidget, "PageControl1");
    pageControl_->addTab(CreateGeneralPage(), QStringLiteral("General"));
    pageControl_->addTab(CreateAppearancePage(), QStringLiteral("Appearance"));
    pageControl_->addTab(syncPage_, QStringLiteral("Sync"));

    auto* ok = Named(new QPushButton(QStringLiteral("OK")), "OkButton");
    ok->setDefault(true);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel")), "CancelButton");
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch();
    for (QPushButton* button : {ok, cancel}) {
        button->setFixedSize(kButtonSize);
        buttons->addWidget(button);
    }
    connect(ok, &QPushButton::clicked, this, &TOptionsForm::OkButtonClick);
    connect(cancel, &QPushButton::clicked, this, &TOptionsForm::reject);

    // At the design size the pages fill all but a margin and the row of
    // buttons; the dialog grows only when the pages need more room.
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(8);
    layout->addWidget(pageControl_, 1);
    layout->addLayout(buttons);
    // OK stands left of Cancel, and comes first; both must be in the
    // window by now.
    setTabOrder(ok, cancel);
}

// Without global hot keys the general page carries a note, and the sync
// page a message or a certificate to trust, that may not fit the design's
// height; the dialog then grows by what is missing, and no more.
void TOptionsForm::FitHeightToPages() {
    // The parts above the note still hold the sizes they had before it was
    // shown or hidden, until the window is laid out again.
    const QList<QWidget*> parts = Body()->findChildren<QWidget*>();
    for (QWidget* part : parts)
        part->updateGeometry();
    const int needed = Body()->minimumSizeHint().height() + HeaderHeight + 2;
    resize(kFormSize.width(), std::max(kFormSize.height(), needed));
}

QWidget* TOptionsForm::CreateGeneralPage() {
    auto* page = Named(new QWidget, "GeneralPage");
    auto* layout = new QVBoxLayout(page);

    auto* startup = Named(new QGroupBox(QStringLiteral(" On Windows Startup ")), "StartupRG");
    startupGroup_ = startup;
    DescribeStartup(tray_.Available());
    connect(&tray_, &TTrayHost::availabilityChanged, this, &TOptionsForm::DescribeStartup);
    auto* startupLayout = new QVBoxLayout(startup);
    startupRG_ = new QButtonGroup(this);
    const char* choices[] = {"Do not start", "Start for current user only",
                             "Start for all users of this PC"};
    for (int i = 0; i < 3; ++i) {
        auto* choice = new QRadioButton(QString::fromLatin1(choices[i]));
        startupRG_->addButton(choice, i);
        startupLayout->addWidget(choice);
    }
    layout->addWidget(startup);

    hotkeyGB_ = Named(new QGroupBox(QStringLiteral(" Hot key ")), "HotkeyGB");
    NameControl(hotkeyGB_, CaptionAsName(hotkeyGB_->title()),
                QStringLiteral("A key combination that brings the Tasklume window back from "
                               "anywhere"));
    auto* hotKeyLayout = new QVBoxLayout(hotkeyGB_);
    hotKeyDisabledCB_ = Named(new QRadioButton(QStringLiteral("Disabled")), "HotKeyDisabledCB");
    hotKeyEnabledCB_ = Named(new QRadioButton(QStringLiteral("Enabled, use this key combination:")),
                             "HotKeyEnabledCB");
    hotKeyEdit_ = Named(new THotKeyEdit, "HotKeyEdit");
    hotKeyEdit_->setMinimumHeight(hotKeyEdit_->sizeHint().height());
    NameControl(hotKeyEdit_, QStringLiteral("Hot key combination"),
                QStringLiteral("Press the keys here; Tab, Esc and Enter keep their meaning"));
    hotKeysMissing_ = MakePlainLabel(kHotKeysMissing);
    hotKeysMissing_->setObjectName(QStringLiteral("HotKeysMissingLabel"));
    hotKeysMissing_->setWordWrap(true);
    // Where the desktop confirms the combination later, what it granted.
    hotKeyDescription_ = MakePlainLabel(QString());
    hotKeyDescription_->setObjectName(QStringLiteral("HotKeyDescriptionLabel"));
    hotKeyDescription_->setWordWrap(true);
    for (QWidget* control : std::initializer_list<QWidget*>{
             hotKeyDisabledCB_, hotKeyEnabledCB_, hotKeyEdit_, hotKeysMissing_, hotKeyDescription_})
        hotKeyLayout->addWidget(control);
    connect(&hotKeys_, &THotKeys::descriptionChanged, this, &TOptionsForm::ShowHotKeyDescription);
    layout->addWidget(hotkeyGB_);
    connect(hotKeyDisabledCB_, &QRadioButton::toggled, this, &TOptionsForm::UpdateHotKeyEdit);
    connect(hotKeyEnabledCB_, &QRadioButton::toggled, this, &TOptionsForm::UpdateHotKeyEdit);
    connect(hotKeyEdit_, &THotKeyEdit::keyDown, this, &TOptionsForm::HotKeyEditKeyDown);
    connect(hotKeyEdit_, &THotKeyEdit::keyUp, this, &TOptionsForm::HotKeyEditKeyUp);

    updateCB_ =
        Named(new QCheckBox(QStringLiteral("Auto check for updates on startup")), "UpdateCB");
    layout->addWidget(updateCB_);
    layout->addStretch();
    return page;
}

QWidget* TOptionsForm::CreateAppearancePage() {
    auto* page = Named(new QWidget, "AppearancePage");
    auto* layout = new QVBoxLayout(page);
    stickWindowCB_ =
        Named(new QCheckBox(QStringLiteral("Stick window to screen borders when near them")),
              "StickWindowCB");
    alwaysOnTopCB_ =
        Named(new QCheckBox(QStringLiteral("Keep window always on top")), "AlwaysOnTopCB");
    // Kept, never shown: it carries the fade setting through OK unchanged.
    specialFxCB_ =
        Named(new QCheckBox(QStringLiteral("Use Special FX to enhance user's experience")),
              "SpecialFxCB");
    specialFxCB_->setVisible(false);
    placedByDesktop_ = MakePlainLabel(kPlacedByDesktop);
    placedByDesktop_->setObjectName(QStringLiteral("PlacedByDesktopLabel"));
    placedByDesktop_->setWordWrap(true);
    layout->addWidget(placedByDesktop_);
    layout->addWidget(stickWindowCB_);
    layout->addWidget(alwaysOnTopCB_);
    layout->addWidget(specialFxCB_);
    layout->addStretch();
    return page;
}

// A start at log-on waits where the user finds the window: in the tray,
// or minimised on the task bar where the desktop has none.
void TOptionsForm::DescribeStartup(bool trayAvailable) {
    NameControl(startupGroup_, CaptionAsName(startupGroup_->title()),
                trayAvailable ? QStringLiteral("Whether Tasklume starts by itself, hidden in the "
                                               "tray, when you log on")
                              : QStringLiteral("Whether Tasklume starts by itself, minimised on "
                                               "the task bar, when you log on"));
}

void TOptionsForm::EditOptions() {
    if (isVisible())
        return;
    exec();
}

QString TOptionsForm::HotKeyToString(int keyCode, int modifiers) {
    return VirtualKeys::CombinationText(keyCode, modifiers);
}

void TOptionsForm::FormShow() {
    LoadControls();
    pageControl_->setCurrentIndex(0);
    TBaseForm::FormShow();
}

void TOptionsForm::done(int result) {
    // A connection of the sync page ends with the dialog.
    syncPage_->Close();
    TBaseForm::done(result);
}

void TOptionsForm::ShowSyncStatus(const TSyncStatus& status) {
    syncPage_->ShowStatus(status);
}

void TOptionsForm::LoadControls() {
    const TXMLConfigurationType settings = files_.Settings();
    if (QAbstractButton* choice = startupRG_->button(settings.OnStartup()))
        choice->setChecked(true);
    else
        startupRG_->button(0)->setChecked(true);
    updateCB_->setChecked(settings.CheckForUpdates());
    hotKeyDisabledCB_->setChecked(!settings.HotKeyEnabled());
    hotKeyEnabledCB_->setChecked(!hotKeyDisabledCB_->isChecked());
    capturedKey_ = quint16(settings.HotKey().Key());
    capturedShift_ = HotKeyShiftState(settings.HotKey());
    ShowCapturedKey();
    stickWindowCB_->setChecked(settings.StickToBorders());
    specialFxCB_->setChecked(settings.SpecialFX());
    alwaysOnTopCB_->setChecked(settings.AlwaysOnTop());

    // Where the desktop has no global hot keys, the choice is kept as it
    // is, and the user is told why it cannot be changed.
    const bool available = hotKeys_.Available();
    hotKeysMissing_->setVisible(!available);
    for (QWidget* control : std::initializer_list<QWidget*>{hotKeyDisabledCB_, hotKeyEnabledCB_})
        control->setEnabled(available);
    UpdateHotKeyEdit();

    // The choice is kept for a desktop that lets the program place them.
    const bool placeable = placement_.CanPlaceWindows();
    placedByDesktop_->setVisible(!placeable);
    stickWindowCB_->setEnabled(placeable);
    ShowHotKeyDescription();
    syncPage_->Load();
    FitHeightToPages();
}

void TOptionsForm::ShowHotKeyDescription() {
    const QString description = hotKeys_.Description();
    hotKeyDescription_->setText(description);
    hotKeyDescription_->setVisible(!description.isEmpty());
    if (isVisible())
        FitHeightToPages();
}

void TOptionsForm::UpdateHotKeyEdit() {
    const bool enabled = hotKeyEnabledCB_->isChecked() && hotKeys_.Available();
    hotKeyEdit_->setEnabled(enabled);
    QPalette palette = hotKeyEdit_->palette();
    palette.setColor(QPalette::Base, enabled ? SystemWindowColor() : SystemButtonFace());
    hotKeyEdit_->setPalette(palette);
}

void TOptionsForm::ShowCapturedKey() {
    hotKeyEdit_->setText(capturedKey_ >= kFirstKey ? HotKeyToString(capturedKey_, capturedShift_)
                                                   : kNone);
}

void TOptionsForm::HotKeyEditKeyDown(int code, int modifiers) {
    hotKeyEdit_->setText(HotKeyToString(code, modifiers));
    capturedKey_ = code;
    capturedShift_ = modifiers;
}

void TOptionsForm::HotKeyEditKeyUp() {
    if (capturedKey_ < kFirstKey)
        hotKeyEdit_->setText(kNone);
}

void TOptionsForm::OkButtonClick() {
    if (capturedKey_ < kFirstKey)
        hotKeyEdit_->setText(kNone);
    StoreControls();
    const bool syncChanged = syncPage_->Store();
    // The account is never kept in memory alone: a crash before the end
    // would leave the tabs naming calendars of an account no file holds.
    if (syncChanged)
        RunGuarded([this] { files_.SaveSyncSetup(); });
    // A hot key another program holds is reported; the settings stay
    // stored and the dialog closes all the same.
    RunGuarded([this] { applier_.ApplySettings(); });
    accept();
    if (syncChanged)
        emit syncAccountChanged();
}

void TOptionsForm::StoreControls() {
    const TXMLConfigurationType settings = files_.Settings();
    settings.SetOnStartup(startupRG_->checkedId());
    settings.SetCheckForUpdates(updateCB_->isChecked());
    settings.SetHotKeyEnabled(hotKeyEnabledCB_->isChecked());
    const TXMLHotKeyType hotKey = settings.HotKey();
    hotKey.SetKey(capturedKey_);
    hotKey.SetShift(capturedShift_ & VirtualKeys::kShiftModifier);
    hotKey.SetCtrl(capturedShift_ & VirtualKeys::kCtrlModifier);
    hotKey.SetAlt(capturedShift_ & VirtualKeys::kAltModifier);
    settings.SetStickToBorders(stickWindowCB_->isChecked());
    settings.SetSpecialFX(specialFxCB_->isChecked());
    settings.SetAlwaysOnTop(alwaysOnTopCB_->isChecked());
}
