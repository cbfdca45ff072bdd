#include "data/CategoryOperations.h"

#include "data/TaskOperations.h"

#include <algorithm>

TCategoryList ReadCategoryList(const TXMLCollection<TXMLCategoryType>& categories) {
    TCategoryList entries;
    const int count = categories.Count();
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const TXMLCategoryType category = categories.At(i);
        entries.append({category.Name(), category.Image()});
    }
    return entries;
}

TCategoryList DefaultCategoryList(const TXMLDataType& configuration) {
    return ReadCategoryList(configuration.DefaultCategories());
}

bool CategoryNameExists(const TCategoryList& entries, const QString& name) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const TCategoryEntry& entry) { return entry.Name == name; });
}

void StoreCategoryList(const TXMLCategoriesType& categories, const TCategoryList& entries) {
    categories.Clear();
    for (const TCategoryEntry& entry : entries) {
        const TXMLCategoryType category = categories.Add();
        category.SetName(entry.Name);
        category.SetImage(entry.Image);
    }
}

QString ReconcileTaskCategories(const TXMLToDoDataType& data, const QString& filterCaption) {
    if (FindCategory(data.Categories(), filterCaption))
        return filterCaption;
    return kAllCategories;
}
