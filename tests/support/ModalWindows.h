#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Runs `open`, which is to show a modal window, and hands that window to
// `answer` as soon as it is the active modal one; `answer` is to close it.
// A window left open is closed and the test fails, so a broken case never
// hangs. False when no modal window opened.
inline bool AnswerModalWindow(const std::function<void()>& open,
                              const std::function<void(QWidget*)>& answer) {
    bool answered = false;
    // A window that is open already is not the one `open` shows.
    QWidget* const before = QApplication::activeModalWidget();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == before || answered)
            return;
        answered = true;
        poll.stop();
        answer(modal);
        if (modal->isVisible()) {
            ADD_FAILURE() << modal->windowTitle().toStdString() << " was left open";
            modal->close();
        }
    });
    poll.start(5);
    open();
    return answered;
}

// Runs `open`, which is to show `window` modally, and `act` while it shows;
// `act` is to close it.
inline void WhileModal(QWidget& window, const std::function<void()>& open,
                       const std::function<void()>& act) {
    EXPECT_TRUE(AnswerModalWindow(open, [&](QWidget* modal) {
        EXPECT_EQ(modal, &window);
        act();
    }));
}

// Waits until `window` is active and holds the keyboard focus: a window that
// has just opened is active some moments before the application hands it
// the focus.
inline bool WaitForFocusIn(QWidget* window) {
    return QTest::qWaitForWindowActive(window) && QTest::qWaitFor([window] {
               const QWidget* focus = QApplication::focusWidget();
               return focus != nullptr && focus->window() == window;
           });
}
