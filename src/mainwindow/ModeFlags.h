#pragma once

#include <QString>

/// The catalogue number and the mode flags that "@ParametroAdicional" carries: the number, then flags
/// such as "|AUTOMATICO" (letter case ignored).
struct ModeFlags {
    /// The catalogue number as text. Empty when the parameter names none (only flags, or a number that is
    /// not a whole number of 0 or more); "0" when the parameter is empty.
    QString catalogo;
    bool ModoCatalogo = false;    ///< "|ModoCatalogo" anywhere, or "|EsDesdeCatalogo" honoured
    bool Automatico = false;      ///< "|AUTOMATICO": an unattended publication
    bool EsDesdeCatalogo = false; ///< started from the catalogue editor: its batch is published as it is
    bool ModoLista = false;       ///< list mode: the catalogue editor's button is shown
};

/// Reads the additional parameter. The catalogue number is the trimmed text before the first "|".
/// "|AUTOMATICO" and "|EsDesdeCatalogo" hold together (an unattended publication of the editor's batch);
/// either of them leaves "|ModoLista" unread.
ModeFlags readModeFlags(const QString& parametroAdicional);
