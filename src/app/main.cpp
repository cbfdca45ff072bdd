#include "app/HugePages.h"
#include "app/Program.h"

int main(int argc, char* argv[]) {
    HugePages::RestartIfWorthwhile(argv);
    return RunTasklume(argc, argv);
}
