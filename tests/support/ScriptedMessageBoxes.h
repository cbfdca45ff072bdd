#pragma once

#include "ui/common/MessageBoxes.h"

#include <QList>
#include <deque>

// Answers the program's message boxes in tests: records every box shown
// and gives the queued answers in order (Ok, or No once the queue is empty
// for a question).
class TScriptedMessageBoxes final : public TMessageBoxes {
public:
    struct Shown {
        QString caption;
        Icon icon;
        Buttons buttons;
        QString text;
    };

    TScriptedMessageBoxes() { Install(this); }
    ~TScriptedMessageBoxes() override { Install(nullptr); }

    void Queue(Answer answer) { answers_.push_back(answer); }
    const QList<Shown>& shown() const { return shown_; }

    Answer Show(const QString& caption, Icon icon, Buttons buttons, const QString& text) override {
        shown_.append({caption, icon, buttons, text});
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        if (answers_.empty())
            return Answer::No;
        const Answer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

private:
    std::deque<Answer> answers_;
    QList<Shown> shown_;
};
