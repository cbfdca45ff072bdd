// A stand-in for a program start, used by the single-instance tests: it runs
// the check and reports each step on its own line of standard output.
//   first copy:  "first", then "activated" when a later start asks, and ends
//   later copy:  "second", then "delivered" (exit 0) or "undelivered" (exit 1)
//   any failure: "error: <message>" (exit 3)
#include "app/SingleInstance.h"
#include "util/Error.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

// Never outlive a test that forgot this process.
constexpr int LifetimeMs = 30000;

void Say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TSingleInstance instance;
    try {
        if (instance.TryBecomeFirst()) {
            QObject::connect(&instance, &TSingleInstance::activationRequested, &app, [&app] {
                Say(QStringLiteral("activated"));
                app.quit();
            });
            QTimer::singleShot(LifetimeMs, &app, [&app] { app.exit(2); });
            Say(QStringLiteral("first"));
            return app.exec();
        }
        Say(QStringLiteral("second"));
        const bool delivered = instance.SendActivation();
        Say(delivered ? QStringLiteral("delivered") : QStringLiteral("undelivered"));
        return delivered ? 0 : 1;
    } catch (const TError& error) {
        Say(QStringLiteral("error: ") + error.message());
        return 3;
    }
}
