#include "ui/main/QuickActionsPanel.h"

#include "ui/common/Pictures.h"
#include "widgets/AccessibleNames.h"
#include "widgets/ClickLabel.h"
#include "widgets/ColorMath.h"
#include "widgets/DaColors.h"
#include "widgets/KeyboardButton.h"

#include <QAction>

namespace {

const QString kTitleHint = QStringLiteral("Click to hide/show Quick Actions panel");
constexpr TColor kStripColor = MakeColor(140, 170, 230);
constexpr TColor kCommandHover = MakeColor(255, 128, 64);
constexpr TColor kWindowBlue = MakeColor(1, 72, 178);

void SetTextColor(QLabel* label, const QColor& color) {
    // Only the enabled look: a disabled label keeps the greyed text.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

TQuickActionsPanel::TQuickActionsPanel(QWidget* parent, QAction* masterCategories,
                                       QAction* createTab, QAction* purgeFinished)
    : TDaPanel(parent) {
    setObjectName(QStringLiteral("IWantToPanel"));
    SetColor(ToQColor(kCream));
    SetShowBorder(true);
    SetBorderColor(Qt::black);
    BuildTitle();
    using Pictures::CommandPicture;
    categoriesLabel_ = AddCommand(
        {QStringLiteral("&Master Category List"), QStringLiteral("MasterCategoryListImg"),
         QStringLiteral("Opens the master category list, to add, delete or reset categories")},
        masterCategories, int(CommandPicture::MasterCategoryList), 0, 0);
    createTabLabel_ =
        AddCommand({QStringLiteral("Create New &Tab"), QStringLiteral("CreateNewTabImg"),
                    QStringLiteral("Adds a tab after the last one and renames it")},
                   createTab, int(CommandPicture::CreateNewTab), 0, 1);
    purgeLabel_ =
        AddCommand({QStringLiteral("&Purge Finished Tasks"), QStringLiteral("PurgeTasksImg"),
                    QStringLiteral("Deletes the finished tasks of every tab, after asking")},
                   purgeFinished, int(CommandPicture::PurgeFinishedTasks), 1, 0);
    categoriesLabel_->setObjectName(QStringLiteral("Label2"));
    createTabLabel_->setObjectName(QStringLiteral("Label4"));
    purgeLabel_->setObjectName(QStringLiteral("Label3"));
    SetExpanded(true);
}

void TQuickActionsPanel::BuildTitle() {
    title_ = new TDaPanel(this);
    title_->setObjectName(QStringLiteral("IWantToTitle"));
    title_->SetColor(ToQColor(kStripColor));
    title_->setCursor(Qt::PointingHandCursor);
    title_->setToolTip(kTitleHint);
    connect(title_, &TDaPanel::clicked, this, &TQuickActionsPanel::titleClicked);
    connect(title_, &TDaPanel::mouseEntered, this, [this] { SetTitleHover(true); });
    connect(title_, &TDaPanel::mouseLeft, this, [this] { SetTitleHover(false); });
    titleButton_ = TKeyboardButton::Make(
        title_, TKeyboardButton::Kind::Expander, QStringLiteral("I want to..."),
        QStringLiteral("Shows or hides the quick actions"), [this] { emit titleClicked(); });
    titleButton_->SetExpandedState([this] { return expanded_; });

    chevronUp_ = AddTitlePart(QStringLiteral("ChizzUp"));
    chevronUp_->setPixmap(Pictures::ChevronUp());
    chevronUp_->setGeometry(1, 0, 21, 21);
    chevronDown_ = AddTitlePart(QStringLiteral("ChizzDown"));
    chevronDown_->setPixmap(Pictures::ChevronDown());
    chevronDown_->setGeometry(1, 0, 21, 21);

    titleLabel_ = AddTitlePart(QStringLiteral("IWantToLabel"));
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setText(QStringLiteral("I want to..."));
    QFont font = titleLabel_->font();
    font.setBold(true);
    titleLabel_->setFont(font);
    connect(titleLabel_, &TClickLabel::hovered, this, &TQuickActionsPanel::SetTitleHover);
    titleLabel_->move(26, 3);
    titleLabel_->adjustSize();
    SetTitleHover(false);
}

TClickLabel* TQuickActionsPanel::AddTitlePart(const QString& name) {
    auto* part = new TClickLabel(title_);
    part->setObjectName(name);
    part->setCursor(Qt::PointingHandCursor);
    part->setToolTip(kTitleHint);
    connect(part, &TClickLabel::clicked, this, &TQuickActionsPanel::titleClicked);
    return part;
}

TClickLabel* TQuickActionsPanel::AddCommand(const TCommand& command, QAction* action, int picture,
                                            int column, int row) {
    const int left = column == 0 ? 10 : 200;
    const int top = kTitleHeight + 10 + row * 24;
    // The keyboard and screen readers use the command by its label; the
    // picture is its twin for the mouse.
    const QString name = CaptionAsName(command.caption);
    auto* icon = new TClickLabel(this);
    icon->setObjectName(command.pictureName);
    icon->setAccessibleName(name);
    icon->setPixmap(Pictures::CommandIcon(Pictures::CommandPicture(picture)).pixmap(16, 16));
    icon->setGeometry(left, top, 16, 16);
    icon->setCursor(Qt::PointingHandCursor);

    auto* label = new TClickLabel(this);
    label->setTextFormat(Qt::PlainText);
    // The ampersand marks a mnemonic in the caption; the letters are the
    // menus' already, so it is not shown.
    label->setText(name);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    label->move(left + 22, top);
    label->adjustSize();
    SetTextColor(label, Qt::black);
    connect(label, &TClickLabel::hovered, label, [label](bool over) {
        SetTextColor(label, over ? ToQColor(kCommandHover) : QColor(Qt::black));
    });
    // The picture runs its command as the label does. A disabled label or
    // picture takes no clicks.
    for (TClickLabel* part : {icon, label})
        connect(part, &TClickLabel::clicked, action, &QAction::trigger);
    const auto follow = [label, icon, action] {
        label->setEnabled(action->isEnabled());
        icon->setEnabled(action->isEnabled());
    };
    connect(action, &QAction::changed, label, follow);
    follow();
    TKeyboardButton::Make(label, TKeyboardButton::Kind::Button, name, command.description,
                          [action] { action->trigger(); });
    commandParts_ << icon << label;
    return label;
}

QList<QWidget*> TQuickActionsPanel::KeyboardStops() const {
    return {title_, categoriesLabel_, purgeLabel_, createTabLabel_};
}

void TQuickActionsPanel::SetTitleHover(bool over) {
    SetTextColor(titleLabel_, over ? ToQColor(kWindowBlue) : QColor(Qt::white));
}

// Folded, the commands are out of sight; hidden, the Tab key passes them.
void TQuickActionsPanel::SetExpanded(bool expanded) {
    expanded_ = expanded;
    (expanded ? chevronDown_ : chevronUp_)->raise();
    for (QWidget* part : commandParts_)
        part->setVisible(expanded);
    resize(width(), expanded ? kExpandedHeight : kTitleHeight);
    titleButton_->ExpandedStateChanged();
}

void TQuickActionsPanel::resizeEvent(QResizeEvent* event) {
    TDaPanel::resizeEvent(event);
    title_->setGeometry(0, 0, width(), kTitleHeight);
}
