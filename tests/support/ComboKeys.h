#pragma once

#include <QComboBox>
#include <QTest>

// Picks `text` in `box` with the arrow keys, as a user does: Home, then Down
// until it is current. The caller checks first that the box offers it.
inline void ChooseWithArrowKeys(QComboBox* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}
