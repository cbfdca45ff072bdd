#pragma once

#include <QLabel>

// A label that never takes its text for markup: the program's captions
// and the user's data alike are shown as typed.
inline QLabel* MakePlainLabel(const QString& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// The same, placed at `position` in its parent and sized to its text.
inline QLabel* MakePlainLabel(const QString& text, QWidget* parent, QPoint position) {
    QLabel* label = MakePlainLabel(text, parent);
    label->move(position);
    label->adjustSize();
    return label;
}
