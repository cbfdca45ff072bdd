/*
 * Puts messages and questions before the user and returns the answer. ShowError and Confirm call
 * the boxes that Current() gives, so installing another object redirects both. The built-in boxes
 * hold the caller in exec() until the box is closed.
 */
#include "ui/common/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class TQtMessageBoxes final : public TMessageBoxes {
public:
    Answer Show(const QString& caption, Icon icon, Buttons buttons, const QString& text) override {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(caption);
        box.setTextFormat(Qt::PlainText);
        box.setText(LineBreaksOf(text));
        box.setIcon(ToQt(icon));
        if (buttons == Buttons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
        }
        const int result = box.exec();
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        // Anything but Yes counts as No, so closing the box without a choice does not confirm.
        return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }

private:
    // Texts keep the line breaks of their design: CR LF pairs, and LF CR
    // pairs in some. Each LF is a break; a CR beside one is not another.
    static QString LineBreaksOf(const QString& text) {
        QString lines = text;
        // Pairs go first: a CR LF becomes one break here, whereas turning lone CRs into LFs first
        // would make it two.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
        lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return lines;
    }

    static QMessageBox::Icon ToQt(Icon icon) {
        switch (icon) {
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Information:
            break;
        }
        return QMessageBox::Information;
    }
};

// Not owned: whoever installs an object keeps it alive until Install replaces it or is given
// nullptr.
TMessageBoxes* installed = nullptr;

} // namespace

TMessageBoxes& TMessageBoxes::Current() {
    // Made on the first call, even when a replacement is installed, and kept to the end of the
    // program.
    static TQtMessageBoxes real;
    return installed ? *installed : real;
}

void TMessageBoxes::Install(TMessageBoxes* boxes) {
    installed = boxes;
}

void ShowError(const QString& text) {
    TMessageBoxes::Current().Show(QStringLiteral("Error"), TMessageBoxes::Icon::Error,
                                  TMessageBoxes::Buttons::Ok, text);
}

bool Confirm(const QString& text) {
    return TMessageBoxes::Current().Show(QStringLiteral("Confirm"), TMessageBoxes::Icon::Question,
                                         TMessageBoxes::Buttons::YesNo,
                                         text) == TMessageBoxes::Answer::Yes;
}
