#include "ui/main/QuickActionsPanel.h"

#include "ui/main/Pictures.h"
#include "widgets/ClickTracker.h"
#include "widgets/ColorMath.h"
#include "widgets/DaColors.h"

#include <QAction>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

const QString kTitleHint = QStringLiteral("Click to hide/show Quick Actions panel");
constexpr TColor kStripColor = MakeColor(140, 170, 230);
constexpr TColor kCream = MakeColor(255, 251, 240);
constexpr TColor kCommandHover = MakeColor(255, 128, 64);
constexpr TColor kWindowBlue = MakeColor(1, 72, 178);

void SetTextColor(QLabel* label, const QColor& color) {
    // Only the enabled look: a disabled label keeps the greyed text.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    label->setPalette(palette);
}

// A label that reports clicks and the pointer entering and leaving it.
class TClickLabel final : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;
    std::function<void(bool)> onHover;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        clicks_.Press(event);
        QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (clicks_.Release(event, rect()) && onClick)
            onClick();
    }
    void enterEvent(QEnterEvent*) override {
        if (onHover)
            onHover(true);
    }
    void leaveEvent(QEvent*) override {
        if (onHover)
            onHover(false);
    }

private:
    TClickTracker clicks_;
};

TClickLabel* MakeTitlePart(QWidget* parent, TQuickActionsPanel* panel) {
    auto* label = new TClickLabel(parent);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(kTitleHint);
    label->onClick = [panel] {
        emit panel->titleClicked();
    };
    return label;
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
    Label2 = AddCommand(QStringLiteral("&Master Category List"), masterCategories,
                        int(CommandPicture::MasterCategoryList), 0, 0);
    Label4 = AddCommand(QStringLiteral("Create New &Tab"), createTab,
                        int(CommandPicture::CreateNewTab), 0, 1);
    Label3 = AddCommand(QStringLiteral("&Purge Finished Tasks"), purgeFinished,
                        int(CommandPicture::PurgeFinishedTasks), 1, 0);
    SetExpanded(true);
}

void TQuickActionsPanel::BuildTitle() {
    IWantToTitle = new TDaPanel(this);
    IWantToTitle->setObjectName(QStringLiteral("IWantToTitle"));
    IWantToTitle->SetColor(ToQColor(kStripColor));
    IWantToTitle->setCursor(Qt::PointingHandCursor);
    IWantToTitle->setToolTip(kTitleHint);
    connect(IWantToTitle, &TDaPanel::clicked, this, &TQuickActionsPanel::titleClicked);
    connect(IWantToTitle, &TDaPanel::mouseEntered, this, [this] { SetTitleHover(true); });
    connect(IWantToTitle, &TDaPanel::mouseLeft, this, [this] { SetTitleHover(false); });

    ChizzUp = MakeTitlePart(IWantToTitle, this);
    ChizzUp->setObjectName(QStringLiteral("ChizzUp"));
    ChizzUp->setPixmap(Pictures::ChevronUp());
    ChizzUp->setGeometry(1, 0, 21, 21);
    ChizzDown = MakeTitlePart(IWantToTitle, this);
    ChizzDown->setObjectName(QStringLiteral("ChizzDown"));
    ChizzDown->setPixmap(Pictures::ChevronDown());
    ChizzDown->setGeometry(1, 0, 21, 21);

    auto* label = MakeTitlePart(IWantToTitle, this);
    label->setObjectName(QStringLiteral("IWantToLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setText(QStringLiteral("I want to..."));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->onHover = [this](bool over) {
        SetTitleHover(over);
    };
    label->move(26, 3);
    label->adjustSize();
    IWantToLabel = label;
    SetTitleHover(false);
}

QLabel* TQuickActionsPanel::AddCommand(const QString& caption, QAction* action, int picture,
                                       int column, int row) {
    const int left = column == 0 ? 10 : 200;
    const int top = kTitleHeight + 10 + row * 24;
    auto* icon = new QLabel(this);
    icon->setPixmap(Pictures::CommandIcon(Pictures::CommandPicture(picture)).pixmap(16, 16));
    icon->setGeometry(left, top, 16, 16);

    auto* label = new TClickLabel(this);
    label->setObjectName(caption);
    label->setTextFormat(Qt::PlainText);
    // The ampersand marks a mnemonic in the caption; a label has no
    // keyboard access, so it is not shown.
    label->setText(QString(caption).remove(QLatin1Char('&')));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    label->move(left + 22, top);
    label->adjustSize();
    SetTextColor(label, Qt::black);
    label->onHover = [label](bool over) {
        SetTextColor(label, over ? ToQColor(kCommandHover) : QColor(Qt::black));
    };
    label->onClick = [action] {
        action->trigger();
    };
    const auto follow = [label, icon, action] {
        label->setEnabled(action->isEnabled());
        icon->setEnabled(action->isEnabled());
    };
    connect(action, &QAction::changed, label, follow);
    follow();
    return label;
}

void TQuickActionsPanel::SetTitleHover(bool over) {
    SetTextColor(IWantToLabel, over ? ToQColor(kWindowBlue) : QColor(Qt::white));
}

void TQuickActionsPanel::SetExpanded(bool expanded) {
    expanded_ = expanded;
    (expanded ? ChizzDown : ChizzUp)->raise();
    resize(width(), expanded ? kExpandedHeight : kTitleHeight);
}

void TQuickActionsPanel::resizeEvent(QResizeEvent* event) {
    TDaPanel::resizeEvent(event);
    IWantToTitle->setGeometry(0, 0, width(), kTitleHeight);
}
