#pragma once

#include <QString>

class QWidget;

// Where the notes of a task were last left, kept across runs, so that a
// note pinned again for the same task opens there and not at the place
// every note starts from.
class TNotePlaces {
public:
    virtual ~TNotePlaces() = default;

    // Puts `note`, not yet shown, where a note of the task known as
    // `taskKey` was last left; leaves it where it is when none was, or
    // where the desktop places windows itself.
    virtual void Restore(const QString& taskKey, QWidget* note) = 0;
    // Keeps where `note` stands now for the task known as `taskKey`.
    virtual void Keep(const QString& taskKey, QWidget* note) = 0;
};
