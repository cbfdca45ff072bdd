// tasklume_generate_tasks <count> <output path> [<armed ahead> <past due> [<balloons>]]
// Writes a realistic task file of <count> tasks, for benchmarks and for
// trying the program with a large list. With the next two numbers, only
// that many reminders are armed: some in the week ahead of now and some
// in the week before, already due. With the last, that many of the
// past-due reminders go out as tray balloons and the rest in the window.

#include "TaskFileGenerator.h"
#include "data/ToDoU.h"
#include "data/ValueForms.h"
#include "util/Error.h"

#include <QDateTime>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<int> Count(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > 10'000'000)
        return std::nullopt;
    return int(value);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 && argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: %s <count> <output path> [<armed ahead> <past due> [<balloons>]]\n",
                     argv[0]);
        return 2;
    }
    // The task count, then the optional counts in the order given.
    std::optional<int> counts[4] = {Count(argv[1])};
    const int given = argc == 3 ? 1 : argc - 2;
    for (int i = 1; i < given; ++i)
        counts[i] = Count(argv[i + 2]);
    for (int i = 0; i < given; ++i)
        if (!counts[i]) {
            std::fprintf(stderr, "Each count must be a number from 0 to 10000000.\n");
            return 2;
        }
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        TToDoDocument document;
        TTaskFileGenerator().Fill(document, *counts[0]);
        if (given >= 3)
            TTaskFileGenerator::PlanReminders(
                document, {*counts[1], *counts[2],
                           ValueForms::DaysFromDateTime(QDateTime::currentDateTime()), counts[3]});
        document.SaveToFile(path);
    } catch (const TError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("Wrote %d tasks to %s (%lld bytes)\n", *counts[0], argv[2],
                static_cast<long long>(QFileInfo(path).size()));
    return 0;
}
