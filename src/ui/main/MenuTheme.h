#pragma once

#include <QString>

struct TOsVersionInfo;
class QWidget;

// The two looks of the menu bar, the toolbar and the menus.
inline const QString DefaultMenuTheme = QStringLiteral("Default");
inline const QString OfficeXPMenuTheme = QStringLiteral("OfficeXP");

// "Default" on version 5.x with a minor version other than 0, "OfficeXP" on
// every other version.
QString MenuThemeName(const TOsVersionInfo& version);

// The style sheet of a look; a name that is neither look gives "Default".
QString MenuThemeStyleSheet(const QString& name);

// Gives the panel holding the menu bar and the toolbar the look, and with it
// every menu opened from them; menus of the same window that hang elsewhere
// (context and tray menus) get it too. Menus made later under the panel take
// the look by themselves; others made later need another call.
void ApplyMenuTheme(const QString& name, QWidget* menuAndToolbarPanel);
