#pragma once

#include <QString>
#include <QStringList>

// Replaces `lines` with the lines of `text`, split at line feeds. Carriage
// returns stay in the lines; an empty text gives no lines.
void TextToLines(const QString& text, QStringList& lines);
