#pragma once

#include "JsonValue.h"

#include <QString>

/// The program's JSON reader. It is lenient (single-quoted strings, bare keys, comments, parentheses
/// as blanks, missing commas) and never raises: every problem adds a line, ending in CR LF, to the
/// parse's error text, and the reader returns what it read up to there.
///
/// Numbers are read with "." as the decimal point whatever the machine's locale. Nesting deeper than
/// MaxNesting objects and arrays ends the whole parse with one error line and what was read.
namespace JSON {

constexpr int MaxNesting = 512;
/// The error text stops growing past this many characters, so that a long faulty text, whose error
/// lines each quote the rest of the text, cannot exhaust memory.
constexpr qsizetype MaxErrorText = 64 * 1024;

/// What the readers share: the text, the 1-based reading position (a position outside the text counts
/// as its end) and the error text of the parse.
struct ReadState {
    explicit ReadState(QString t) : text(std::move(t)) {}
    QString text;
    qsizetype position = 1;
    QString errorText;
    int depth = 0;
    bool stopped = false; ///< set when nesting went too deep: every reader returns at once
};

/// Reads a JSON document: the dictionary of a top-level object, the collection of a top-level array,
/// or Empty ("Nothing") when the first character after blanks and comments is neither "{" nor "[" (the
/// error text is then exactly "Invalid JSON"). Whatever follows the top-level value is not looked at.
/// `errorText`, when given, receives the parse's error text (empty when nothing went wrong).
JsonValue LeerJSON(const QString& text, QString* errorText = nullptr);

/// The readers, each starting at the state's position and moving it past what it read.
JsonValue LeerObjetoJSON(ReadState& s);
JsonValue LeerArregloJSON(ReadState& s);
/// Any value, chosen by its first character. Raises RuntimeError for a number that cannot be read.
JsonValue LeerValorJSON(ReadState& s);
QString LeerCadenaJSON(ReadState& s);
/// A number as a Decimal; Empty when the text ends while reading it. Raises RuntimeError 13 when the
/// characters read are not a number, 6 when it is too large.
JsonValue LeerNumeroJSON(ReadState& s);
/// True or False; a misspelt word adds an error line, gives False and leaves the position unchanged.
bool LeerBooleanoJSON(ReadState& s);
/// Null; a misspelt word adds an error line, gives Empty and leaves the position unchanged.
JsonValue LeerNuloJSON(ReadState& s);
/// An object key (quoted in either quote or bare) and its ":".
QString LeerClaveJSON(ReadState& s);
/// Moves past blanks, line breaks, tabs, parentheses and comments.
void SaltarBlancosJSON(ReadState& s);

} // namespace JSON
