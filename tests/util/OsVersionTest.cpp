/*
 * Checks that a kernel release text is cut into major, minor and build numbers, first against
 * fixed texts and then against what uname reports on the running machine.
 */
#include "util/OsVersion.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

TEST(OsVersion, TakesMajorMinorAndBuildFromAKernelRelease) {
    struct Case {
        const char* release;
        uint32_t major;
        uint32_t minor;
        uint32_t build;
    };
    // Missing or unreadable parts count as 0, and digits behind a suffix are not taken: "6.10-rc3"
    // has build 0, not 3. A first number too large for 32 bits becomes 0, yet the minor 2 behind
    // it is still read.
    for (const Case& c : {
             Case{"6.1.0-27-amd64", 6, 1, 0},
             Case{"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
             Case{"4.19.0", 4, 19, 0},
             Case{"6.8.12", 6, 8, 12},
             Case{"6.10-rc3", 6, 10, 0},
             Case{"6.1-rc2.7", 6, 1, 0},
             Case{"6", 6, 0, 0},
             Case{"6.", 6, 0, 0},
             Case{"", 0, 0, 0},
             Case{"linux", 0, 0, 0},
             Case{".5.3", 0, 0, 0},
             Case{"99999999999.2", 0, 2, 0},
             Case{" 3.2.1\n", 3, 2, 1},
         }) {
        const TOsVersionInfo version = OsVersionFromRelease(QString::fromUtf8(c.release));
        EXPECT_EQ(version.MajorVersion, c.major) << c.release;
        EXPECT_EQ(version.MinorVersion, c.minor) << c.release;
        EXPECT_EQ(version.BuildNumber, c.build) << c.release;
    }
}

TEST(OsVersion, ReadsTheRunningKernel) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    // This goes through the same parser as the table above, so here it is the source of the text
    // that is compared.
    const TOsVersionInfo expected = OsVersionFromRelease(QString::fromLocal8Bit(names.release));
    const TOsVersionInfo version = GetOsVersion();
    EXPECT_GE(version.MajorVersion, 3u) << names.release;
    EXPECT_EQ(version.MajorVersion, expected.MajorVersion);
    EXPECT_EQ(version.MinorVersion, expected.MinorVersion);
}
