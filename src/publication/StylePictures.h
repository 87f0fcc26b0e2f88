#pragma once

#include <QString>

// The picture buttons of the suite's look: each picture is read from a file in the program folder named
// after the button's Tag and the letter of the user's style, so a style can bring its own pictures.

/// The style number: key "Styles" of "rk512tw.ini" in the section <USER>_<DATABASE>Styles (user and
/// database in capitals), read as a number; 1 when missing.
double pictureStyleNumber();
/// The letter of a style: 1 "N", 2 "M", 3 "V", 4 "I"; any other number none.
QString styleLetter(double style);
/// The picture file for a Tag and letter: "<Tag><letter>.GIF" in the program folder, found without
/// regard to letter case.
QString stylePicturePath(const QString& tag, const QString& letter);
