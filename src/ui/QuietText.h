#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>

class QWidget;

// Hints and other secondary texts: fainter than the text beside them, yet readable on any
// palette, light or dark (at least 5 to 1 against what they are drawn on, a little above the
// 4.5 to 1 readable text needs, for the antialiased edges of small letters). Main thread only.

// The colour between `text` and `background` nearest the background that still reads on it,
// and on `otherBackground` too when given (text drawn on either of two fills).
QColor quietTextColour(const QColor& text, const QColor& background, const QColor& otherBackground = QColor());

// The quiet colour of a palette's window text: readable on the window's colour and on the
// panes that styles fill with a lightened button colour (a tab's page).
QColor quietWindowTextColour(const QPalette& palette, QPalette::ColorGroup group = QPalette::Active);

// The labels under `root` whose "quietText" property is true draw their text in the quiet
// colour of their palette's window text, and keep to it when the palette changes (a desktop
// that turns dark).
void useQuietText(QWidget* root);
