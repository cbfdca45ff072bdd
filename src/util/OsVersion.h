#pragma once

#include <QString>
#include <cstdint>

// The operating system's version; callers use the major and minor numbers
// (here: of the running kernel's release).
struct TOsVersionInfo {
    uint32_t MajorVersion = 0;
    uint32_t MinorVersion = 0;
    uint32_t BuildNumber = 0;
    uint32_t PlatformId = 0;
    QString CSDVersion;
};

TOsVersionInfo GetOsVersion();
// Parses a kernel release text such as "6.1.0-27-amd64".
TOsVersionInfo OsVersionFromRelease(const QString& release);
