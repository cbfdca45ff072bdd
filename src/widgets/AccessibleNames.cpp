/*
 * Gives widgets the names and descriptions that assistive technology reads. NameControl does the
 * common work and hands the name on to the inner parts of combo boxes and scroll areas; the label
 * and toolbar helpers go through it. A choice list is also marked with a property, and
 * AccessibleChoiceList builds its special interface only for marked lists, so the mark has to be
 * set before the interface is asked for.
 */
#include "widgets/AccessibleNames.h"

#include "widgets/KeyboardButton.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// "&&" stands for an ampersand shown as it is; a single one marks the
// letter that follows.
QString WithoutMnemonic(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skips the marker and copies what follows unseen, so "Save && E&xit" becomes "Save &
        // Exit". An ampersand at the very end has nothing to mark and is kept.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

void NameScrollBars(QAbstractScrollArea* area, const QString& name) {
    area->verticalScrollBar()->setAccessibleName(name);
    area->verticalScrollBar()->setAccessibleDescription(
        QStringLiteral("Scrolls %1 up and down").arg(name));
    area->horizontalScrollBar()->setAccessibleName(name);
    area->horizontalScrollBar()->setAccessibleDescription(
        QStringLiteral("Scrolls %1 to the left and right").arg(name));
}

// Marks the combo boxes named by NameChoiceList.
constexpr const char* kNamedChoiceList = "tasklumeNamedChoiceList";

// A list named by its purpose: read by its own name, with its choice as
// value, and opened or closed by its actions as Qt's own combo box is.
class TAccessibleChoiceList final : public QAccessibleWidget {
public:
    explicit TAccessibleChoiceList(QComboBox* list)
        : QAccessibleWidget(list, QAccessible::ComboBox) {}

    // The choice is given as the value only; the name and description come from the base class,
    // which reads those set on the widget.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return List()->currentText();
        return QAccessibleWidget::text(t);
    }
    // The popup's view is the only child reported. The count, child() and indexOfChild() must
    // agree on this.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == List()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()};
    }
    // Both actions do the same: they close the list when its view is visible and open it
    // otherwise. Unknown actions are ignored.
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (List()->view()->isVisible())
            List()->hidePopup();
        else
            List()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The cast holds because the constructor accepts nothing but a QComboBox.
    QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
};

} // namespace

// Trimmed twice, since blanks may stand outside the colon or before it: "&Name : " becomes "Name
// :" and then "Name". Only one colon is removed.
QString CaptionAsName(const QString& caption) {
    QString name = WithoutMnemonic(caption).trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

// The label's text is read once, so a caption changed later needs another call. Being the buddy
// lets the label's mnemonic move the focus to the field.
void LabelField(QLabel* label, QWidget* field, const QString& description) {
    label->setBuddy(field);
    NameControl(field, CaptionAsName(label->text()), description);
}

void NameControl(QWidget* control, const QString& name, const QString& description) {
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->view()->setAccessibleName(name);
        // Only an editable combo box has a line edit; for others the pointer is null.
        if (combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        NameScrollBars(area, name);
}

// Qt makes the button itself and knows it by this name only.
void NameToolbarExtension(QToolBar* toolbar) {
    // When the toolbar has no such button, nothing is named.
    if (auto* more = toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        NameControl(more, QStringLiteral("More buttons"),
                    QStringLiteral("Shows the buttons the toolbar has no room for"));
}

void NameChoiceList(QComboBox* list, const QString& name, const QString& description) {
    InstallAccessibleControls();
    // Set before the interface is queried below, because AccessibleChoiceList turns down a list
    // without the mark.
    list->setProperty(kNamedChoiceList, true);
    NameControl(list, name, description);
    // An interface Qt made before the mark would keep reading the choice.
    QAccessibleInterface* earlier = QAccessible::queryAccessibleInterface(list);
    // Qt keeps an interface once it is made. Deleting one of another type makes the next query
    // build a new one, which now sees the mark.
    if (earlier && !dynamic_cast<TAccessibleChoiceList*>(earlier))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
}

// Null means that the widget is not handled here: it is no combo box, is editable or was not
// marked by NameChoiceList.
QAccessibleInterface* AccessibleChoiceList(QWidget* widget) {
    auto* list = qobject_cast<QComboBox*>(widget);
    if (!list || list->isEditable() || !list->property(kNamedChoiceList).toBool())
        return nullptr;
    return new TAccessibleChoiceList(list);
}
