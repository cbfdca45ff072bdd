// tasklume_generate_tasks <count> <output path>
// Writes a realistic task file of <count> tasks, for benchmarks and for
// trying the program with a large list.

#include "TaskFileGenerator.h"
#include "util/Error.h"

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <count> <output path>\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const long count = std::strtol(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || count < 0 || count > 10'000'000) {
        std::fprintf(stderr, "The task count must be a number from 0 to 10000000.\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        TTaskFileGenerator().WriteFile(path, int(count));
    } catch (const TError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("Wrote %ld tasks to %s (%lld bytes)\n", count, argv[2],
                static_cast<long long>(QFileInfo(path).size()));
    return 0;
}
