#pragma once

#include "FormStyling.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

/// The text of a progress bar: the caption, a blank, the value as a whole number (nothing for 0) and "%".
QString progressText(const QString& caption, double value);

/// Draws a progress bar on a picture: clears it to `back`, prints the text centred in `fore`, then
/// fills the box from the left edge to `value` percent of the width in `colour`, each pixel of it the
/// negation of the colour combined with the picture by exclusive or: over white the box shows the colour
/// itself, and the text under it shows inverted.
void DibujaProgreso(QImage& picture, double value, OleColor colour, const QString& caption, const QFont& font = QFont(),
                    QColor back = Qt::white, QColor fore = Qt::black);
