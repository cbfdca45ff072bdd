#include "util/OsVersion.h"

#include <QStringList>
#include <sys/utsname.h>

namespace {

qsizetype LeadingDigits(QStringView part) {
    qsizetype digits = 0;
    while (digits < part.size() && part[digits] >= QLatin1Char('0') &&
           part[digits] <= QLatin1Char('9'))
        ++digits;
    return digits;
}

// The longest service-pack text the version record holds.
constexpr qsizetype MaxCSDVersionLength = 128;

} // namespace

TOsVersionInfo OsVersionFromRelease(const QString& release) {
    TOsVersionInfo version;
    const QStringList parts = release.trimmed().split(QLatin1Char('.'));
    uint32_t* const fields[] = {&version.MajorVersion, &version.MinorVersion, &version.BuildNumber};
    for (qsizetype i = 0; i < parts.size() && i < 3; ++i) {
        const QStringView part = parts[i];
        const qsizetype digits = LeadingDigits(part);
        bool fits = false;
        const uint32_t number = part.first(digits).toUInt(&fits);
        *fields[i] = fits ? number : 0;
        // A part that goes on after its number ends the version: "6.1-rc2.7"
        // is 6.1, not 6.1.7.
        if (digits == 0 || digits != part.size())
            break;
    }
    version.CSDVersion = release.left(MaxCSDVersionLength);
    return version;
}

TOsVersionInfo GetOsVersion() {
    utsname names{};
    if (uname(&names) != 0)
        return {};
    return OsVersionFromRelease(QString::fromLocal8Bit(names.release));
}
