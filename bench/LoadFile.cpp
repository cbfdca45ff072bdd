// tasklume_load_file <path>
// Loads a task file once the way the program does at start and prints the
// number of tasks; run it under /usr/bin/time -v to see the peak memory of
// a load.

#include "data/ToDoU.h"
#include "util/Error.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <task file>\n", argv[0]);
        return 2;
    }
    TToDoDocument document;
    try {
        document.LoadFromFile(QString::fromLocal8Bit(argv[1]));
        const TXMLToDoDataType root = document.ToDoData();
        const int tasks = root.TaskData().Count();
        const int tabs = root.Tabs().Count();
        const int categories = root.Categories().Count();
        std::printf("%d tasks, %d tabs, %d categories\n", tasks, tabs, categories);
    } catch (const TError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
