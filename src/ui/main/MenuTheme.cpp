#include "ui/main/MenuTheme.h"

#include "util/OsVersion.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace {

// A system-like look: everything on the button face, the system's highlight
// colour for the chosen entry, raised and sunken edges for tool buttons.
const char DefaultStyleSheet[] = R"(
QMenuBar {
    background: palette(button);
    color: palette(button-text);
    border: none;
    padding: 1px;
}
QMenuBar::item {
    background: transparent;
    padding: 3px 8px;
}
QMenuBar::item:selected, QMenuBar::item:pressed {
    background: palette(highlight);
    color: palette(highlighted-text);
}
QMenu {
    background: palette(button);
    color: palette(button-text);
    border: 1px solid palette(dark);
    padding: 2px;
}
QMenu::item {
    background: transparent;
    padding: 3px 20px 3px 6px;
}
QMenu::item:selected {
    background: palette(highlight);
    color: palette(highlighted-text);
}
QMenu::item:disabled {
    color: palette(mid);
}
QMenu::separator {
    height: 0px;
    margin: 3px 2px;
    border-top: 1px solid palette(mid);
    border-bottom: 1px solid palette(light);
}
QToolBar {
    background: palette(button);
    border: none;
    padding: 1px;
    spacing: 1px;
}
QToolBar::separator {
    width: 0px;
    margin: 4px 3px;
    border-left: 1px solid palette(mid);
    border-right: 1px solid palette(light);
}
QToolBar QToolButton {
    background: transparent;
    border: 1px solid transparent;
    padding: 2px;
}
QToolBar QToolButton:hover {
    border-color: palette(light) palette(dark) palette(dark) palette(light);
}
QToolBar QToolButton:pressed, QToolBar QToolButton:checked {
    border-color: palette(dark) palette(light) palette(light) palette(dark);
}
)";

// White menus with a grey-blue column that holds the icons and check marks;
// the chosen entry and the tool button under the pointer in light blue with
// a navy edge.
const char OfficeXPStyleSheet[] = R"(
QMenuBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FCFCFB, stop:1 #E7E5DD);
    color: black;
    border: none;
    padding: 1px;
}
QMenuBar::item {
    background: transparent;
    border: 1px solid transparent;
    padding: 2px 7px;
}
QMenuBar::item:selected {
    background: #C1D2EE;
    border-color: #316AC5;
}
QMenuBar::item:pressed {
    background: #F9F8F7;
    border-color: #8A867A;
}
QMenu {
    background: white;
    color: black;
    border: 1px solid #8A867A;
    padding: 1px;
}
QMenu::item {
    background: transparent;
    border: 1px solid transparent;
    border-left: 24px solid #E3E8F4;
    padding: 3px 20px 3px 8px;
}
QMenu[iconColumn="true"]::item {
    padding-left: -12px;
}
QMenu::item:selected {
    background: #C1D2EE;
    border-color: #316AC5;
    border-left-color: qlineargradient(x1:0, y1:0, x2:1, y2:0,
        stop:0 #316AC5, stop:0.04 #316AC5, stop:0.042 #C1D2EE, stop:1 #C1D2EE);
}
QMenu::item:disabled {
    color: #A7A6AA;
}
QMenu::icon, QMenu::indicator {
    subcontrol-origin: border;
    left: 4px;
}
QMenu::indicator {
    width: 20px;
}
QMenu::separator {
    height: 7px;
    border-left: 24px solid #E3E8F4;
    padding-left: 8px;
    background-clip: content;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:0.428 white,
        stop:0.429 #C5C2B8, stop:0.571 #C5C2B8, stop:0.572 white, stop:1 white);
}
QToolBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FCFCFB, stop:1 #E1DFD6);
    border: none;
    border-bottom: 1px solid #C5C2B8;
    padding: 1px;
    spacing: 1px;
}
QToolBar::separator {
    width: 1px;
    margin: 4px 3px;
    background: #A7A6AA;
}
QToolBar QToolButton {
    background: transparent;
    border: 1px solid transparent;
    padding: 2px;
}
QToolBar QToolButton:hover {
    background: #C1D2EE;
    border-color: #316AC5;
}
QToolBar QToolButton:pressed, QToolBar QToolButton:checked {
    background: #98B5E2;
    border-color: #316AC5;
}
)";

// A menu lays its texts out one column further right when any of its
// entries shows an icon or may show a check mark. The Office XP look keeps
// that column in its gutter, so its style sheet needs to know which menus
// have it; this property says so and is kept up to date as entries change.
constexpr char IconColumnProperty[] = "iconColumn";

bool HasIconColumn(const QMenu* menu) {
    const QList<QAction*> actions = menu->actions();
    return std::any_of(actions.begin(), actions.end(), [](const QAction* action) {
        return !action->isSeparator() && action->isVisible() &&
               (!action->icon().isNull() || action->isCheckable());
    });
}

void MarkIconColumn(QMenu* menu) {
    const bool hasColumn = HasIconColumn(menu);
    const QVariant marked = menu->property(IconColumnProperty);
    if (marked.isValid() && marked.toBool() == hasColumn)
        return;
    menu->setProperty(IconColumnProperty, hasColumn);
    // A style sheet reads dynamic properties when the widget is polished.
    menu->style()->unpolish(menu);
    menu->style()->polish(menu);
}

bool HangsUnder(const QObject* object, const QObject* ancestor) {
    for (const QObject* o = object; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

// Watches the entries of every menu of one window, including menus made
// after the look was applied.
class TIconColumnWatcher final : public QObject {
public:
    static constexpr char Name[] = "IconColumnWatcher";

    explicit TIconColumnWatcher(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QLatin1String(Name));
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::ActionAdded || type == QEvent::ActionChanged ||
            type == QEvent::ActionRemoved) {
            auto* menu = qobject_cast<QMenu*>(watched);
            if (menu && HangsUnder(menu, window_))
                MarkIconColumn(menu);
        }
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

QString MenuThemeName(const TOsVersionInfo& version) {
    return version.MajorVersion == 5 && version.MinorVersion != 0 ? DefaultMenuTheme
                                                                  : OfficeXPMenuTheme;
}

QString MenuThemeStyleSheet(const QString& name) {
    return QString::fromLatin1(name == OfficeXPMenuTheme ? OfficeXPStyleSheet : DefaultStyleSheet);
}

void ApplyMenuTheme(const QString& name, QWidget* menuAndToolbarPanel) {
    const QString styleSheet = MenuThemeStyleSheet(name);
    menuAndToolbarPanel->setStyleSheet(styleSheet);
    // A style sheet reaches the menus that hang under the panel through their
    // parents; the window's other menus are given it one by one.
    QWidget* window = menuAndToolbarPanel->window();
    const QList<QMenu*> menus = window->findChildren<QMenu*>();
    for (QMenu* menu : menus) {
        if (!HangsUnder(menu, menuAndToolbarPanel))
            menu->setStyleSheet(styleSheet);
        MarkIconColumn(menu);
    }
    if (!window->findChild<QObject*>(QLatin1String(TIconColumnWatcher::Name),
                                     Qt::FindDirectChildrenOnly))
        new TIconColumnWatcher(window);
}
