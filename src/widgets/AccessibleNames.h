#pragma once

#include <QString>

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

// Names the button a toolbar shows when the window is too narrow for all of
// its buttons.
void NameToolbarExtension(QToolBar* toolbar);
