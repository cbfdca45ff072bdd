#pragma once

#include "data/Recurrence.h"

#include <QLocale>
#include <QString>

// A repeat rule in words, for the list's tooltips, screen readers and the
// task editor: "every week on Monday", "every month on the last Friday",
// "every year on 29 February, until 1 March 2030". Day and month names
// come from `locale`. Parts of a rule that the words do not cover are
// added as the rule writes them, so nothing of it goes unsaid.
QString RepeatWords(const TRecurrence& rule, const QLocale& locale);

// "repeats every week on Monday"; for a rule that cannot be read, what it
// says as written.
QString RepeatSentence(const QString& rule, const QLocale& locale);
