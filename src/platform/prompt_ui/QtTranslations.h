#pragma once

/// Puts Qt's own texts (the buttons of input boxes, the file dialogs, the edit menu of text boxes) into
/// Spanish, the program's language whatever the user's locale says. Reads Qt's Spanish catalogue from the
/// folder Qt keeps its translations in (Debian's qt6-translations-l10n); false when it is not there, and the
/// texts stay in English. Call once the application object exists.
bool installSpanishQtTexts();
