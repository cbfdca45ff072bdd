#pragma once

// Reading the parts of a libical recurrence rule, for the files of this
// layer that put a rule into words or into the editor's choices.

#include <libical/ical.h>
#include <vector>

namespace RuleParts {

// The values of one BY... list of a rule, up to its end mark.
template <size_t N> std::vector<int> Values(const short (&list)[N]) {
    std::vector<int> values;
    for (short value : list) {
        if (value == ICAL_RECURRENCE_ARRAY_MAX)
            break;
        values.push_back(value);
    }
    return values;
}

// libical counts the week from Sunday = 1, Qt from Monday = 1.
inline int QtDayOf(icalrecurrencetype_weekday day) {
    return day == ICAL_SUNDAY_WEEKDAY ? 7 : int(day) - 1;
}

} // namespace RuleParts
