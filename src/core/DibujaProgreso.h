#pragma once

#include "FormStyling.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

/// The text of a progress bar: the caption, a blank, the value as a whole number (nothing for 0) and "%".
QString progressText(const QString& caption, double value);

/// Draws a progress bar on a picture: clears it to `back`, fills the box from the left edge to `value`
/// percent of the width in `colour`, and prints the text centred: in `fore` over the empty part, and over
/// the box in whichever of `fore` and `back` contrasts more with `colour`, so it reads on both parts.
void DibujaProgreso(QImage& picture, double value, OleColor colour, const QString& caption, const QFont& font = QFont(),
                    QColor back = Qt::white, QColor fore = Qt::black);
