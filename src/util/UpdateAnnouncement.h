#pragma once

#include <QString>
#include <QStringList>

class TIniFile;

// What the maker's update file announces: the newest version's number and
// the feature lines of that version.
//
//   [General]
//   Version=101
//   [Description]
//   Line1=First feature
//   Line2=Second feature
struct TUpdateAnnouncement {
    // The number of the running program; anything greater is newer.
    static constexpr int OwnVersion = 100;
    // Lines beyond this are not read.
    static constexpr int MaxFeatureLines = 1000;

    // 0 when the file has no Version or it is no number.
    int Version = 0;
    QStringList Features;

    bool IsNewer() const { return Version > OwnVersion; }

    // Version from [General]; the lines Line1, Line2, ... from
    // [Description] up to the first that is missing or reads exactly
    // "NULL" (an empty value is an empty line).
    static TUpdateAnnouncement FromIni(const TIniFile& ini);
};

// The question that offers the new version, listing its feature lines.
// The line breaks are written as the program always wrote them: LF CR
// between paragraphs, CR LF after each feature line.
QString UpdateOfferText(const QStringList& features);
