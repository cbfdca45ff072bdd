/*
 * Checks how TFormPos restores a window's place from a settings file, keeps it inside the work
 * area and saves it again. A test writes the file's text or saves a window first, then restores
 * into a window whose bounds are known and compares. The QSettings path is global to the process,
 * so the fixture, and each case of the loops, points it to a temporary folder before anything is
 * read.
 */
#include "support/TestFiles.h"
#include "system/linux/FormPosU.h"
#include "widgets/WindowState.h"
#include "widgets/WindowUtils.h"

#include <QDir>
#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The part before the backslash is the organisation and the part after it the application, which
// together name the file Korvane/Tasklume.conf.
const QString ProductKey = QStringLiteral("Korvane\\Tasklume");
const QRect DesignBounds(120, 90, 500, 420);
// The usual stored size of 350 by 450 is above this, so the minimum matters only in the test that
// goes below it.
const QSize MinimumSize(304, 400);

// QRect::right() is left + width - 1, and bottom() likewise, so the tests add 1 to get the real
// edge: an area 1000 wide from 0 has right() 999.
QRect WorkAreaRect() {
    const TRect area = WorkArea();
    return {area.Left, area.Top, area.Width(), area.Height()};
}

// A frameless window like the main window, with its design placement, and
// a settings folder of its own so that no real profile is touched.
class FormPosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before any QSettings is made, since objects that already exist keep their old
        // path.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder_.Root());
        window_.setWindowFlag(Qt::FramelessWindowHint);
        window_.setMinimumSize(MinimumSize);
        window_.setGeometry(DesignBounds);
        // Tests that expect these bounds back unchanged rely on this: on a smaller screen the
        // window would be moved inside.
        ASSERT_TRUE(WorkAreaRect().contains(DesignBounds));
    }

    // The settings file as it lies on disk, written before anything reads it.
    void StoreText(const QByteArray& values) const {
        QDir().mkpath(settingsFolder_.Path("Korvane"));
        // QSettings looks for organisation/application.conf under the path set above, and the
        // section name becomes the prefix of the keys, as in FormPosition/Left.
        settingsFolder_.Write("Korvane/Tasklume.conf", "[FormPosition]\n" + values);
    }

    // A missing key gives nullopt, so that it can't pass for a stored 0.
    static std::optional<int> Stored(const QString& name) {
        QSettings settings(QStringLiteral("Korvane"), QStringLiteral("Tasklume"));
        const QVariant value = settings.value(QStringLiteral("FormPosition/") + name);
        if (!value.isValid())
            return std::nullopt;
        return value.toInt();
    }

    TTestFolder settingsFolder_;
    QWidget window_;
};

TEST_F(FormPosTest, FirstStartKeepsTheDesignPlacementInsideTheWorkArea) {
    const QRect area = WorkAreaRect();
    window_.setGeometry(area.right() - 100, area.bottom() - 100, 500, 420);

    TFormPos().RestorePlacement(ProductKey, &window_);

    // The window stuck out at the right and bottom; it keeps its size and moves until its edges
    // meet the area's. In an area 1000 wide from 0, left goes from 899 to 999 + 1 - 500 = 500.
    EXPECT_EQ(window_.geometry(), QRect(area.right() + 1 - 500, area.bottom() + 1 - 420, 500, 420));
    EXPECT_FALSE(IsMaximized(&window_));
}

TEST_F(FormPosTest, StoredPlacementIsApplied) {
    StoreText("Maximized=0\nWidth=350\nHeight=450\nLeft=30\nTop=40\n");
    TFormPos().RestorePlacement(ProductKey, &window_);
    EXPECT_EQ(window_.geometry(), QRect(30, 40, 350, 450));
    EXPECT_FALSE(IsMaximized(&window_));
}

TEST_F(FormPosTest, StoredPositionOffTheScreenComesBackToTheNearestPlaceInside) {
    const QRect area = WorkAreaRect();
    StoreText("Maximized=0\nWidth=350\nHeight=450\nLeft=5000\nTop=-3000\n");
    TFormPos().RestorePlacement(ProductKey, &window_);
    // Each axis is limited by itself: 5000 comes back to the right edge less the width of 350, and
    // -3000 to the top edge.
    EXPECT_EQ(window_.geometry(), QRect(area.right() + 1 - 350, area.top(), 350, 450));
}

TEST_F(FormPosTest, PartialSetsApplyOnlyWhatIsComplete) {
    struct TCase {
        const char* what;
        QByteArray values;
        QRect expected;
        bool maximized;
    };
    // The flag, width and height are needed before anything is applied; left and top then count
    // only as a pair. In the first case Top=40 is present, but without Left the corner stays at
    // 120, 90.
    const TCase cases[] = {
        {"left missing: size only", "Maximized=0\nWidth=350\nHeight=450\nTop=40\n",
         QRect(DesignBounds.topLeft(), QSize(350, 450)), false},
        {"top missing, maximised: size and state", "Maximized=1\nWidth=350\nHeight=450\nLeft=30\n",
         QRect(DesignBounds.topLeft(), QSize(350, 450)), true},
        {"width missing: nothing", "Maximized=1\nHeight=450\nLeft=30\nTop=40\n", DesignBounds,
         false},
        {"maximised flag missing: nothing", "Width=350\nHeight=450\nLeft=30\nTop=40\n",
         DesignBounds, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder and a window for each case, so that neither stored values nor the maximised
        // state carry over.
        const TTestFolder folder;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.Root());
        QDir().mkpath(folder.Path("Korvane"));
        folder.Write("Korvane/Tasklume.conf", "[FormPosition]\n" + c.values);
        QWidget window;
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setGeometry(DesignBounds);

        TFormPos().RestorePlacement(ProductKey, &window);

        EXPECT_EQ(IsMaximized(&window), c.maximized);
        // Compares the bounds the window returns to, as geometry() of a maximised window may be
        // the whole work area.
        EXPECT_EQ(NormalGeometry(&window), c.expected);
    }
}

TEST_F(FormPosTest, StoredSizeBelowTheMinimumOpensAtTheMinimum) {
    StoreText("Maximized=0\nWidth=100\nHeight=50\nLeft=30\nTop=40\n");
    TFormPos().RestorePlacement(ProductKey, &window_);
    // Width rises from 100 to 304 and height from 50 to 400, while the stored position still
    // applies.
    EXPECT_EQ(window_.geometry(), QRect(QPoint(30, 40), MinimumSize));
}

TEST_F(FormPosTest, ValueOfTheWrongTypeCountsAsMissing) {
    // None of these is a whole decimal number of 32 bits: 1.5 has a fraction, 99999999999 is above
    // 2147483647 and 0x20 is hexadecimal. Reading them as 0, or up to the first odd character,
    // would apply a wrong size.
    for (const QByteArray bad : {"abc", "1.5", "99999999999", "", "0x20", "true"}) {
        SCOPED_TRACE(bad.toStdString());
        const TTestFolder folder;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.Root());
        QDir().mkpath(folder.Path("Korvane"));

        // A bad width: the set is incomplete and nothing is applied.
        folder.Write("Korvane/Tasklume.conf", "[FormPosition]\nMaximized=0\nWidth=" + bad +
                                                  "\nHeight=450\nLeft=30\nTop=40\n");
        QWidget badSize;
        badSize.setGeometry(DesignBounds);
        TFormPos().RestorePlacement(ProductKey, &badSize);
        EXPECT_EQ(badSize.geometry(), DesignBounds);

        // A bad left: size applied, position kept.
        folder.Write("Korvane/Tasklume.conf",
                     "[FormPosition]\nMaximized=0\nWidth=350\nHeight=450\nLeft=" + bad +
                         "\nTop=40\n");
        QWidget badLeft;
        badLeft.setGeometry(DesignBounds);
        TFormPos().RestorePlacement(ProductKey, &badLeft);
        EXPECT_EQ(badLeft.geometry(), QRect(DesignBounds.topLeft(), QSize(350, 450)));
    }
}

TEST_F(FormPosTest, NumbersWrittenAsNumbersMustFitIn32Bits) {
    {
        // The block ends before the restore, because the destructor writes the pending values to
        // the file.
        QSettings settings(QStringLiteral("Korvane"), QStringLiteral("Tasklume"));
        settings.beginGroup(QStringLiteral("FormPosition"));
        settings.setValue(QStringLiteral("Maximized"), 0);
        // The shift binds tighter than the |, so this is 4294967296 + 350. Cut to 32 bits it would
        // be 350, a believable width, and the loss would go unnoticed.
        settings.setValue(QStringLiteral("Width"), qlonglong(1) << 32 | 350);
        settings.setValue(QStringLiteral("Height"), 450);
    }
    TFormPos().RestorePlacement(ProductKey, &window_);
    EXPECT_EQ(window_.geometry(), DesignBounds);
}

TEST_F(FormPosTest, ClosingMaximisedStoresTheNormalBoundsAndReopensMaximised) {
    window_.show();
    SetMaximized(&window_, true);
    // The window now fills the work area, so a save that took geometry() would store these bounds
    // instead of the normal ones.
    ASSERT_EQ(window_.geometry(), WorkAreaRect());

    TFormPos().SavePlacement(ProductKey, &window_, true);

    EXPECT_EQ(Stored("Maximized"), 1);
    EXPECT_EQ(Stored("Width"), DesignBounds.width());
    EXPECT_EQ(Stored("Height"), DesignBounds.height());
    EXPECT_EQ(Stored("Left"), DesignBounds.x());
    EXPECT_EQ(Stored("Top"), DesignBounds.y());
    // Saving also takes the window out of the maximised state, so the flag stored as 1 has to be
    // read before that happens.
    EXPECT_FALSE(IsMaximized(&window_));

    QWidget reopened;
    reopened.setWindowFlag(Qt::FramelessWindowHint);
    reopened.setMinimumSize(MinimumSize);
    // Unlike both the stored bounds and the work area, so no result below can come from where this
    // window started.
    reopened.setGeometry(10, 10, 320, 410);
    TFormPos().RestorePlacement(ProductKey, &reopened);
    // Shown only after the restore: the maximised state must survive the first show.
    reopened.show();
    EXPECT_TRUE(IsMaximized(&reopened));
    EXPECT_EQ(reopened.geometry(), WorkAreaRect());

    SetMaximized(&reopened, false);
    EXPECT_FALSE(IsMaximized(&reopened));
    EXPECT_EQ(reopened.geometry(), DesignBounds);
}

TEST_F(FormPosTest, MaximisedWindowReturnsToNormalBoundsInsideTheWorkArea) {
    const QRect area = WorkAreaRect();
    // The bad Left has no visible effect while the window is maximised, but it must be corrected
    // all the same, or leaving that state would put the window off the screen.
    StoreText("Maximized=1\nWidth=350\nHeight=450\nLeft=5000\nTop=40\n");
    TFormPos().RestorePlacement(ProductKey, &window_);
    ASSERT_TRUE(IsMaximized(&window_));

    SetMaximized(&window_, false);
    EXPECT_EQ(window_.geometry(), QRect(area.right() + 1 - 350, 40, 350, 450));
}

TEST_F(FormPosTest, SavingWithoutPositionLeavesTheStoredPositionAlone) {
    // The size of 1 and the flag must be overwritten. Left and Top differ from the window's 120
    // and 90, so a position saved by mistake would show.
    StoreText("Maximized=1\nWidth=1\nHeight=1\nLeft=30\nTop=40\n");
    TFormPos().SavePlacement(ProductKey, &window_, false);
    EXPECT_EQ(Stored("Maximized"), 0);
    EXPECT_EQ(Stored("Width"), DesignBounds.width());
    EXPECT_EQ(Stored("Height"), DesignBounds.height());
    EXPECT_EQ(Stored("Left"), 30);
    EXPECT_EQ(Stored("Top"), 40);
}

} // namespace

// A key below the product's keeps a window of its own apart from the
// main window, in the same settings file.
TEST_F(FormPosTest, AKeyBelowTheProductsKeepsItsOwnPlace) {
    // The parts after the product become nested groups in the same file, with FormPosition below
    // them.
    const QString noteKey = ProductKey + QStringLiteral("\\YellowNotes\\0123abcd");
    QWidget note;
    note.setWindowFlag(Qt::FramelessWindowHint);
    note.setGeometry(200, 150, 294, 210);
    TFormPos().SavePlacement(noteKey, &note, true);
    // Saved after the note, so if the two shared an entry the note's Left would read 120 below,
    // not 200.
    TFormPos().SavePlacement(ProductKey, &window_, true);

    EXPECT_EQ(Stored("Left"), DesignBounds.x()) << "the main window's place is its own";
    QSettings settings(QStringLiteral("Korvane"), QStringLiteral("Tasklume"));
    EXPECT_EQ(settings.value("YellowNotes/0123abcd/FormPosition/Left").toInt(), 200);

    QWidget reopened;
    reopened.setWindowFlag(Qt::FramelessWindowHint);
    reopened.setGeometry(100, 100, 294, 210);
    TFormPos().RestorePlacement(noteKey, &reopened);
    EXPECT_EQ(reopened.geometry(), QRect(200, 150, 294, 210));
    // Nothing is stored under this key; the window keeps its bounds and does not take over those
    // of the main window or the other note.
    QWidget unknown;
    unknown.setGeometry(100, 100, 294, 210);
    TFormPos().RestorePlacement(ProductKey + QStringLiteral("\\YellowNotes\\other"), &unknown);
    EXPECT_EQ(unknown.geometry(), QRect(100, 100, 294, 210));
}
