#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// Turns a filter written as descriptions and patterns alternating, separated
// by vertical bars ("Pictures|*.bmp; *.png|All Files|*.*"), into the name
// filters of a file dialog. The description is what the dialog shows; the
// pattern *.* means every file, names without an extension included.
QStringList NameFiltersFromFilter(const QString& filter);

// A file-open dialog for one existing file, named `objectName`, with the
// given filter; it opens in the folder of `currentPath` when that folder
// exists. Gives the full path of the chosen file, or nothing on Cancel.
std::optional<QString> ChooseFileToOpen(QWidget* owner, const QString& objectName,
                                        const QString& filter, const QString& currentPath);

// The folder chooser, titled "Select a folder": it shows folders only and
// has a box in which a path may be typed; a typed folder that does not exist
// is refused by the chooser itself. Gives the chosen folder's path, or
// nothing on Cancel.
std::optional<QString> BrowseForFolder(QWidget* owner);
