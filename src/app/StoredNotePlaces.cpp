#include "app/StoredNotePlaces.h"

#include "system/WindowPlacement.h"

TStoredNotePlaces::TStoredNotePlaces(TWindowPlacement& placement, QString productKey)
    : placement_(placement), productKey_(std::move(productKey)) {}

void TStoredNotePlaces::Restore(const QString& taskKey, QWidget* note) {
    if (placement_.CanPlaceWindows())
        placement_.RestorePlacement(KeyOf(taskKey), note);
}

void TStoredNotePlaces::Keep(const QString& taskKey, QWidget* note) {
    if (placement_.CanPlaceWindows())
        placement_.SavePlacement(KeyOf(taskKey), note, true);
}

QString TStoredNotePlaces::KeyOf(const QString& taskKey) const {
    return productKey_ + QStringLiteral("\\YellowNotes\\") + taskKey;
}
