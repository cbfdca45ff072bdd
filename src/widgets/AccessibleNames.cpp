#include "widgets/AccessibleNames.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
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

} // namespace

QString CaptionAsName(const QString& caption) {
    QString name = WithoutMnemonic(caption).trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

void LabelField(QLabel* label, QWidget* field, const QString& description) {
    label->setBuddy(field);
    NameControl(field, CaptionAsName(label->text()), description);
}

void NameControl(QWidget* control, const QString& name, const QString& description) {
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->view()->setAccessibleName(name);
        if (combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        NameScrollBars(area, name);
}

// Qt makes the button itself and knows it by this name only.
void NameToolbarExtension(QToolBar* toolbar) {
    if (auto* more = toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        NameControl(more, QStringLiteral("More buttons"),
                    QStringLiteral("Shows the buttons the toolbar has no room for"));
}
