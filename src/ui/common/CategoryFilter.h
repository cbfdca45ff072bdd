#pragma once

#include <QString>

// The category filter of the main window's list, as the master category
// list reconciles it with the categories it keeps: "All", or the name of
// the one category shown.
class TCategoryFilter {
public:
    virtual QString CategoryCaption() const = 0;
    // Shows the caption without rebuilding the list.
    virtual void SetCategoryCaption(const QString& caption) = 0;

protected:
    ~TCategoryFilter() = default;
};
