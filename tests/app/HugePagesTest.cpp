#include "app/HugePages.h"

#include <gtest/gtest.h>

namespace {

TEST(HugePages, OnlyALargeTaskFileOnAKernelThatGivesThemOnRequestIsWorthASecondStart) {
    struct Case {
        std::int64_t fileSize;
        const char* kernel;
        bool worth;
    };
    const Case cases[] = {
        {64 << 20, "always [madvise] never\n", true},
        {HugePages::kWorthwhileFileSize, "always [madvise] never\n", true},
        {HugePages::kWorthwhileFileSize - 1, "always [madvise] never\n", false},
        {64 << 20, "[always] madvise never\n", false}, // every program has them already
        {64 << 20, "always madvise [never]\n", false},
        {64 << 20, "", false}, // no such setting: an old kernel or a container
    };
    for (const Case& c : cases)
        EXPECT_EQ(HugePages::WorthRestarting(c.fileSize, c.kernel), c.worth)
            << c.fileSize << " " << c.kernel;
}

TEST(HugePages, TheUsersOwnTunablesAreKept) {
    EXPECT_EQ(HugePages::TunablesWithHugePages(""), "glibc.malloc.hugetlb=1");
    EXPECT_EQ(HugePages::TunablesWithHugePages("glibc.malloc.check=3"),
              "glibc.malloc.check=3:glibc.malloc.hugetlb=1");
}

} // namespace
