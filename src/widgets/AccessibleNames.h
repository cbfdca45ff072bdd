#pragma once

#include <QString>

class QAccessibleInterface;
class QComboBox;
class QLabel;
class QToolBar;
class QWidget;

// Names the fields of the program's windows for screen readers after the
// captions the user sees, and says what each is for.

// A caption as a name: without its mnemonic mark, its closing colon and
// the blanks around it ("&Subject:" is "Subject", " Hot key " is "Hot key").
QString CaptionAsName(const QString& caption);

// `label` stands for `field`: Alt with the label's underlined letter moves
// the focus to the field, and screen readers read the field by the label's
// caption, with `description`.
void LabelField(QLabel* label, QWidget* field, const QString& description);

// Names a control that has no label of its own, and the parts a screen
// reader reaches through it: the list of a combo box, the scroll bars of a
// text box.
void NameControl(QWidget* control, const QString& name, const QString& description);

// Names a list to choose from by what it chooses, for screen readers on
// every desktop: Qt reads a combo box on Linux by its current choice and
// its label, so several lists without labels of their own all read as
// their choices ("not synced, not synced"). The choice is its value.
void NameChoiceList(QComboBox* list, const QString& name, const QString& description);
// The screen readers' view of a list named by NameChoiceList, or nullptr
// for any other widget; asked by the program's accessibility factory.
QAccessibleInterface* AccessibleChoiceList(QWidget* widget);

// Names the button a toolbar shows when the window is too narrow for all of
// its buttons.
void NameToolbarExtension(QToolBar* toolbar);
