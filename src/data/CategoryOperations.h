#pragma once

// The master category list as the category dialog edits it, and the commit
// that writes an edited list back into the task document.

#include "data/DataU.h"

#include <QList>
#include <QString>

// One entry of a category list: its name and its index into the task icon
// list.
struct TCategoryEntry {
    QString Name;
    int Image = 0;

    friend bool operator==(const TCategoryEntry&, const TCategoryEntry&) = default;
};

using TCategoryList = QList<TCategoryEntry>;

// The entries of a category collection (the task document's `Categories`
// or the configuration's `DefaultCategories`), in order and as they are.
TCategoryList ReadCategoryList(const TXMLCollection<TXMLCategoryType>& categories);

// What Reset puts into the working copy: the default categories of the
// configuration, in their order and with their icons.
TCategoryList DefaultCategoryList(const TXMLDataType& configuration);

// Whether some entry is named exactly `name`: letter case counts and
// blanks are not trimmed, so "work" may stand beside "Work".
bool CategoryNameExists(const TCategoryList& entries, const QString& name);

// Replaces every `Category` of the list with the entries, in their order;
// each new element gets its `Name`, then its `Image`.
void StoreCategoryList(const TXMLCategoriesType& categories, const TCategoryList& entries);

// Brings the tasks and the category filter in line with a just stored
// list, and gives the caption the filter is to show from now on.
//
// A task whose category left the list keeps its `Category` text: the Reset
// question promises exactly that, and nothing the user typed is lost. The
// filter cannot stay on a category that is gone, so a caption naming no
// category of the list falls back to "All".
QString ReconcileTaskCategories(const TXMLToDoDataType& data, const QString& filterCaption);
