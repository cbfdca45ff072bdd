#include "util/UpdateAnnouncement.h"

#include "util/IniFile.h"

TUpdateAnnouncement TUpdateAnnouncement::FromIni(const TIniFile& ini) {
    // "NULL" doubles as the end mark and as the answer for a missing key,
    // so a file can end its list early with it.
    static const QString kEnd = QStringLiteral("NULL");
    TUpdateAnnouncement announcement;
    announcement.Version = ini.ReadInteger(QStringLiteral("General"), QStringLiteral("Version"), 0);
    for (int n = 1; n <= MaxFeatureLines; ++n) {
        const QString line =
            ini.ReadString(QStringLiteral("Description"), QStringLiteral("Line%1").arg(n), kEnd);
        if (line == kEnd)
            break;
        announcement.Features.append(line);
    }
    return announcement;
}

QString UpdateOfferText(const QStringList& features) {
    QString text =
        QStringLiteral("A new version of Tasklume is available.\n\r\n\rNew Features:\n\r");
    for (const QString& line : features)
        text += line + QStringLiteral("\r\n");
    return text + QStringLiteral("\n\r\n\rDo you want to get the new version now?");
}
