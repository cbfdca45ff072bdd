#pragma once

#include <QString>

// Every message box of the program goes through this one interface, so
// tests can answer them. Texts are always shown as plain text.
class TMessageBoxes {
public:
    enum class Icon { Error, Warning, Question, Information };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    virtual ~TMessageBoxes() = default;
    virtual Answer Show(const QString& caption, Icon icon, Buttons buttons,
                        const QString& text) = 0;

    // The boxes in use: the real ones unless a test set its own.
    static TMessageBoxes& Current();
    // Replaces the boxes in use; nullptr restores the real ones.
    static void Install(TMessageBoxes* boxes);
};

// The plain error box: caption "Error", error icon, OK.
void ShowError(const QString& text);
// A confirmation: caption "Confirm", question icon, Yes and No; true on Yes.
bool Confirm(const QString& text);
