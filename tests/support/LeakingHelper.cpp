// Loses memory in a function of its own, inside a Qt event as the program's
// own leaks would happen, for the sanitizer build to report at exit: the
// proof that the suppressions of system libraries hide no leak of ours.
#include <QCoreApplication>
#include <QTimer>

namespace {

struct TLostList {
    int items[16];
};

TLostList* volatile lost = nullptr;

Q_NEVER_INLINE void LoseATaskList() {
    lost = new TLostList{};
    lost = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTimer::singleShot(0, &application, [&application] {
        LoseATaskList();
        application.quit();
    });
    return application.exec();
}
