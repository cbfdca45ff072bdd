#include "app/ErrorHandler.h"

#include "ui/dialogs/MessageBoxes.h"

void ReportUnhandledError(const QString& message) {
    ShowError(message);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const TError& error) {
        ReportUnhandledError(error.message());
    } catch (const std::exception& error) {
        ReportUnhandledError(QString::fromLocal8Bit(error.what()));
    }
    return false;
}
