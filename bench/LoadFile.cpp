// tasklume_load_file [--bare] <path>
// Loads a task file once the way the program does at start and prints the
// number of tasks; run it under /usr/bin/time -v to see the peak memory of
// a load. With --bare it builds only pugixml's own tree of the file, with
// pugixml's default options: the yardstick for the program's memory.

#include "data/ToDoU.h"
#include "util/Error.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <pugixml.hpp>

namespace {

int LoadBare(const char* path) {
    pugi::xml_document tree;
    const pugi::xml_parse_result result = tree.load_file(path);
    if (!result) {
        std::fprintf(stderr, "%s: %s\n", path, result.description());
        return 1;
    }
    const pugi::xml_object_range tasks = tree.document_element().child("TaskData").children("ToDo");
    std::printf("%ld tasks\n", long(std::distance(tasks.begin(), tasks.end())));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const bool bare = argc == 3 && std::strcmp(argv[1], "--bare") == 0;
    if (argc != 2 && !bare) {
        std::fprintf(stderr, "usage: %s [--bare] <task file>\n", argv[0]);
        return 2;
    }
    if (bare)
        return LoadBare(argv[2]);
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
