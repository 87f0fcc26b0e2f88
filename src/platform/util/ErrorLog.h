#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <cstdint>

/// The error log "KXERR.LOG": one line per error, appended, ended by CR LF. Nothing reads it back.
namespace errorlog {

constexpr const char* FileName = "KXERR.LOG";
/// A log that has reached this size is renamed "<name>.1" (replacing the one before) and a new one is
/// started, so a log and its previous generation together stay near twice this size.
constexpr qint64 RotateSize = 1024 * 1024;

/// The text the error boxes show: "Ha ocurrido el Siguiente Error (<number>) <description>", both trimmed.
QString errorMessage(int32_t number, const QString& description);
/// The title of an error box: who reported the error (the database engine, the program), " - " and the failing
/// routine when both are known, then `closing` (" Aviso al operador!!! - 2 "). Whichever part is missing
/// leaves no separator behind, so a title never begins with " - " or a blank.
QString boxTitle(const QString& source, const QString& routine, const QString& closing);
/// The line: "mm-dd-yyyy hh:mm:ss Rutina: <routinePart> Mensaje <message> <answerLabel><word>".
/// routinePart is "- name" or empty; answerLabel is "Respondio : " or "Respondió : ". Line breaks in
/// the message become blanks, so each error stays one line.
QString formatLine(const QDateTime& when, const QString& routinePart, const QString& message,
                   const QString& answerLabel, const QString& answerWord);
/// Appends one line (UTF-8) to the file, creating it (mode 0600) when missing; a full file is first
/// renamed (see RotateSize). Only an ordinary file of this user with one name is written: a link
/// (symbolic or hard), a folder, a pipe or another user's file in its place is left alone. A path
/// that cannot be written loses the line and is named once on standard error; returns false then,
/// and never raises. An empty path writes nothing.
bool append(const QString& path, const QString& line);
/// Creates the file as append() would, writing nothing; false when it cannot.
bool create(const QString& path);
/// The log in the user's temporary folder; empty when there is no safe temporary folder.
QString tempLogPath();
/// The sentence a box ends with when the detail of what it tells went to the log: "El detalle quedo en el registro
/// de errores: " and the log's path (tempLogPath), so the person finds it; empty when there is no log.
QString detailInLog();
/// The word for an answer number: 4 "Reintentar", 5 "Ignorar", 3 "Abortar", 2 "Cancelar",
/// 6 "Si" (or "Sí" with accented), 7 "No", anything else empty.
QString answerWord(int answer, bool accented = false);
/// The word the program's own lines give an answer: answerWord's, and "Aceptar" for OK, so the line of a box that
/// offers only OK says how it was answered too. The error routine and the database class keep answerWord's list.
QString ownAnswerWord(int answer);

} // namespace errorlog
