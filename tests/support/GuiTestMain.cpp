#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    // Listing the tests must work without a display, too.
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef TASKLUME_TEST_SCALE_FACTOR
    // These tests see every window as on a screen of that many device
    // pixels to each pixel of the design.
    qputenv("QT_SCALE_FACTOR", TASKLUME_TEST_SCALE_FACTOR);
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
