#pragma once

#include <QString>

// Text procedures of the publisher module VRLMySQL: list files, folder copies and web names.

/// Writes one line, ended by CR LF, to a UTF-8 text file: a new file (emptied when it exists) when
/// `nuevo` is true, else appended (created when missing). A file that cannot be opened gets no line
/// and nothing is shown; the result says whether the line was written.
bool GrabarArchivoTexto(const QString& archivo, const QString& linea, bool nuevo);
/// An independent copy of the text.
QString CopiarTexto(const QString& texto);
/// The text made usable as a file or key name on the web side: trimmed, normalised, and every "/",
/// " ", ",", ".", "%", "&" and "@" turned into "_".
QString NormalizarNombre(const QString& texto);
