#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

/// The error log "KXERR.LOG": one line per error, appended, ended by CR LF. Nothing reads it back.
namespace errorlog {

constexpr const char* FileName = "KXERR.LOG";

/// The text the error boxes show: "Ha ocurrido el Siguiente Error (<number>) <description>", both trimmed.
QString errorMessage(int32_t number, const QString& description);
/// The line: "mm-dd-yyyy hh:mm:ss Rutina: <routinePart> Mensaje <message> <answerLabel><word>".
/// routinePart is "- name" or empty; answerLabel is "Respondio : " or "Respondió : ". Line breaks in
/// the message become blanks, so each error stays one line.
QString formatLine(const QDateTime& when, const QString& routinePart, const QString& message,
                   const QString& answerLabel, const QString& answerWord);
/// Appends one line (UTF-8) to the file, creating it when missing. A file that cannot be written
/// loses the line; returns false then, and never raises.
bool append(const QString& path, const QString& line);
/// The log in the user's temporary folder.
QString tempLogPath();
/// The word for an answer number: 4 "Reintentar", 5 "Ignorar", 3 "Abortar", 2 "Cancelar",
/// 6 "Si" (or "Sí" with accented), 7 "No", anything else empty.
QString answerWord(int answer, bool accented = false);

} // namespace errorlog
