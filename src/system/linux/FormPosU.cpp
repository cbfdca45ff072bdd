#include "system/linux/FormPosU.h"

#include "widgets/WindowState.h"
#include "widgets/WindowUtils.h"

#include <QRect>
#include <QSettings>
#include <QWidget>
#include <limits>
#include <optional>

namespace {

const QString PlacementGroup = QStringLiteral("FormPosition");
const QString MaximizedName = QStringLiteral("Maximized");
const QString WidthName = QStringLiteral("Width");
const QString HeightName = QStringLiteral("Height");
const QString LeftName = QStringLiteral("Left");
const QString TopName = QStringLiteral("Top");

// "Korvane\Tasklume" names the organisation and the application; further
// parts ("Korvane\Tasklume\YellowNotes\<task>") name groups within the
// application's settings, as keys below the application's in the registry.
QString Organization(const QString& productKey) {
    return productKey.section(QLatin1Char('\\'), 0, 0);
}
QString Application(const QString& productKey) {
    return productKey.section(QLatin1Char('\\'), 1, 1);
}
QString GroupOf(const QString& productKey) {
    QString below = productKey.section(QLatin1Char('\\'), 2);
    if (below.isEmpty())
        return PlacementGroup;
    return below.replace(QLatin1Char('\\'), QLatin1Char('/')) + QLatin1Char('/') + PlacementGroup;
}

bool FitsInt32(qlonglong value) {
    return value >= std::numeric_limits<qint32>::min() &&
           value <= std::numeric_limits<qint32>::max();
}

// A stored value counts only when it is a whole number that fits in 32 bits;
// anything else (text, fractions, huge numbers) counts as missing. The
// settings file hands back text; the registry and values written during
// this run come back as numbers.
std::optional<int> ReadWholeNumber(const QSettings& settings, const QString& name) {
    const QVariant value = settings.value(name);
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        const int number = value.toString().toInt(&ok, 10);
        return ok ? std::optional<int>(number) : std::nullopt;
    }
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qlonglong number = value.toLongLong();
        return FitsInt32(number) ? std::optional<int>(static_cast<int>(number)) : std::nullopt;
    }
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        return number <= qulonglong(std::numeric_limits<qint32>::max())
                   ? std::optional<int>(static_cast<int>(number))
                   : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

void ApplyStoredPlacement(const QSettings& settings, QWidget* window) {
    const auto width = ReadWholeNumber(settings, WidthName);
    const auto height = ReadWholeNumber(settings, HeightName);
    const auto maximized = ReadWholeNumber(settings, MaximizedName);
    if (!width || !height || !maximized)
        return;
    // The window's minimum size still wins over a smaller stored one.
    window->resize(*width, *height);
    const auto left = ReadWholeNumber(settings, LeftName);
    const auto top = ReadWholeNumber(settings, TopName);
    if (left && top)
        window->setGeometry(QRect(QPoint(*left, *top), window->size()));
    if (*maximized != 0) {
        // Bring the normal bounds on screen first: they are where the
        // window goes when it is restored from maximised.
        KeepFormInWorkArea(window);
        SetMaximized(window, true);
    }
}

} // namespace

void TFormPos::RestorePlacement(const QString& productKey, QWidget* window) {
    QSettings settings(Organization(productKey), Application(productKey));
    settings.beginGroup(GroupOf(productKey));
    if (settings.status() == QSettings::NoError)
        ApplyStoredPlacement(settings, window);
    KeepFormInWorkArea(window);
}

void TFormPos::SavePlacement(const QString& productKey, QWidget* window, bool savePosition) {
    QSettings settings(Organization(productKey), Application(productKey));
    settings.beginGroup(GroupOf(productKey));
    const QRect normal = NormalGeometry(window);
    if (IsMaximized(window)) {
        settings.setValue(MaximizedName, 1);
        SetMaximized(window, false);
    } else {
        settings.setValue(MaximizedName, 0);
    }
    settings.setValue(WidthName, normal.width());
    settings.setValue(HeightName, normal.height());
    if (savePosition) {
        settings.setValue(LeftName, normal.x());
        settings.setValue(TopName, normal.y());
    }
    settings.sync();
}
