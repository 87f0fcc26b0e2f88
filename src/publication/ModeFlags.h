#pragma once

#include <QString>
#include <cstdint>
#include <optional>

/// The catalogue number and the mode flags that "@ParametroAdicional" carries: the number, then flags
/// such as "|AUTOMATICO" (letter case ignored). Read once, at start-up; every later use takes these values.
struct ModeFlags {
    /// The catalogue number: a whole number of 0 or more that fits 32 bits. None when the parameter names
    /// none (only flags, or a number that is not such a whole number); 0 when the parameter is empty.
    std::optional<int32_t> catalogue;
    bool ModoCatalogo = false; ///< "|ModoCatalogo" anywhere, or "|EsDesdeCatalogo" honoured
    /// "|AUTOMATICO": the parameter asks for the publication at load (a scheduled run). Whether a person is
    /// there is the run mode's to say (runmode::unattended), decided once at start from the command line.
    bool Automatico = false;
    bool EsDesdeCatalogo = false; ///< started from the catalogue editor: its batch is published as it is
    bool ModoLista = false;       ///< list mode: the catalogue editor's button is shown

    /// The catalogue number as text ("15"); empty when there is none.
    QString catalogueText() const { return catalogue ? QString::number(*catalogue) : QString(); }
};

/// Reads the additional parameter. The catalogue number is the trimmed text before the first "|".
/// "|AUTOMATICO" and "|EsDesdeCatalogo" hold together (an unattended publication of the editor's batch);
/// either of them leaves "|ModoLista" unread.
ModeFlags readModeFlags(const QString& parametroAdicional);
