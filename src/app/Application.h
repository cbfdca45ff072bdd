#pragma once

#include <QApplication>

// The application object: its event delivery is the top-level error
// handler for every event handler of the program.
class TApplication final : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
