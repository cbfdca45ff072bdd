#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A start with a large task file spends most of its time taking memory
// from the kernel one 4 KiB page at a time. glibc can ask for transparent
// huge pages instead, but reads that choice (the tunable
// glibc.malloc.hugetlb) only when a program starts: the program then
// starts itself once more, in the same process, with the choice made.
namespace HugePages {

// Task files from this size on are worth the second start.
constexpr std::int64_t kWorthwhileFileSize = std::int64_t(8) << 20;

// Whether to start again: a large task file, and a kernel that gives huge
// pages to those who ask (its setting "[madvise]"; with "[always]" every
// program gets them anyway, with "[never]" none does).
bool WorthRestarting(std::int64_t taskFileSize, std::string_view kernelSetting);

// The GLIBC_TUNABLES value for the second start: the user's own tunables
// (`current`, empty when unset) with the huge-page choice added.
std::string TunablesWithHugePages(std::string_view current);

// Called first thing in main(): starts the program again when it is worth
// it, and after the second start puts the user's environment back, so
// that programs started from here do not inherit the choice. Returns
// (does nothing) when the second start cannot be made.
void RestartIfWorthwhile(char* argv[]);

} // namespace HugePages
