// A stand-in for a program start, used by the single-instance tests: it runs
// the check and reports each step on its own line of standard output.
//   first copy:  "first", then "activated" when a later start asks, and ends
//   later copy:  "second", then "delivered" (exit 0) or "undelivered" (exit 1)
//   any failure: "error: <message>" (exit 3)
// With --send-only it skips the lock and only asks, as a later copy does once
// it has found the lock taken: "delivered" (exit 0) or "undelivered" (exit 1).
// The tests use it for another user, whose folder is given the first copy's
// socket but not its lock.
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

int ServeAsFirstCopy(QCoreApplication& app, TSingleInstance& instance) {
    QObject::connect(&instance, &TSingleInstance::activationRequested, &app, [&app] {
        Say(QStringLiteral("activated"));
        app.quit();
    });
    QTimer::singleShot(LifetimeMs, &app, [&app] { app.exit(2); });
    Say(QStringLiteral("first"));
    return app.exec();
}

int AskTheFirstCopy(TSingleInstance& instance) {
    const bool delivered = instance.SendActivation();
    Say(delivered ? QStringLiteral("delivered") : QStringLiteral("undelivered"));
    return delivered ? 0 : 1;
}

int Run(QCoreApplication& app, TSingleInstance& instance) {
    if (QCoreApplication::arguments().contains(QStringLiteral("--send-only")))
        return AskTheFirstCopy(instance);
    if (instance.TryBecomeFirst())
        return ServeAsFirstCopy(app, instance);
    Say(QStringLiteral("second"));
    return AskTheFirstCopy(instance);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TSingleInstance instance;
    try {
        return Run(app, instance);
    } catch (const TError& error) {
        Say(QStringLiteral("error: ") + error.message());
        return 3;
    }
}
