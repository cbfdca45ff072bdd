#include "app/HugePages.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace HugePages {

namespace {

constexpr char kTunables[] = "GLIBC_TUNABLES";
constexpr char kHugePageTunable[] = "glibc.malloc.hugetlb=1";
// Set for the second start only: the user's tunables, to be put back.
constexpr char kSavedTunables[] = "TASKLUME_SAVED_GLIBC_TUNABLES";
// The user had no tunables of their own.
constexpr char kNoTunables[] = "-";

std::string ExecutablePath() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

std::int64_t TaskFileSize(const std::string& executable) {
    const std::string folder = executable.substr(0, executable.rfind('/'));
    struct stat status {};
    if (::stat((folder + "/Tasks.xml").c_str(), &status) != 0)
        return 0;
    return std::int64_t(status.st_size);
}

std::string KernelSetting() {
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void PutUserTunablesBack(const char* saved) {
    if (std::string_view(saved) == kNoTunables)
        ::unsetenv(kTunables);
    else
        ::setenv(kTunables, saved, 1);
    ::unsetenv(kSavedTunables);
}

} // namespace

bool WorthRestarting(std::int64_t taskFileSize, std::string_view kernelSetting) {
    return taskFileSize >= kWorthwhileFileSize &&
           kernelSetting.find("[madvise]") != std::string_view::npos;
}

std::string TunablesWithHugePages(std::string_view current) {
    std::string tunables(current);
    if (!tunables.empty())
        tunables += ':';
    return tunables + kHugePageTunable;
}

void RestartIfWorthwhile(char* argv[]) {
    if (const char* saved = std::getenv(kSavedTunables)) {
        PutUserTunablesBack(saved);
        return;
    }
    const std::string executable = ExecutablePath();
    if (executable.empty() || !WorthRestarting(TaskFileSize(executable), KernelSetting()))
        return;
    const char* current = std::getenv(kTunables);
    ::setenv(kSavedTunables, current ? current : kNoTunables, 1);
    ::setenv(kTunables, TunablesWithHugePages(current ? current : "").c_str(), 1);
    ::execv(executable.c_str(), argv);
    // Still here: the first start goes on as it is.
    PutUserTunablesBack(std::getenv(kSavedTunables));
}

} // namespace HugePages
