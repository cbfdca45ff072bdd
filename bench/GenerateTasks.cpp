// tasklume_generate_tasks <count> <output path> [<armed ahead> <past due>]
// Writes a realistic task file of <count> tasks, for benchmarks and for
// trying the program with a large list. With the last two numbers, only
// that many reminders are armed: some in the week ahead of now and some
// in the week before, already due.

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
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s <count> <output path> [<armed ahead> <past due>]\n",
                     argv[0]);
        return 2;
    }
    std::optional<int> counts[3] = {Count(argv[1])};
    if (argc == 5) {
        counts[1] = Count(argv[3]);
        counts[2] = Count(argv[4]);
    }
    for (int i = 0; i < (argc == 5 ? 3 : 1); ++i)
        if (!counts[i]) {
            std::fprintf(stderr, "Each count must be a number from 0 to 10000000.\n");
            return 2;
        }
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        TToDoDocument document;
        TTaskFileGenerator().Fill(document, *counts[0]);
        if (argc == 5)
            TTaskFileGenerator::PlanReminders(
                document, {*counts[1], *counts[2],
                           ValueForms::DaysFromDateTime(QDateTime::currentDateTime())});
        document.SaveToFile(path);
    } catch (const TError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("Wrote %d tasks to %s (%lld bytes)\n", *counts[0], argv[2],
                static_cast<long long>(QFileInfo(path).size()));
    return 0;
}
