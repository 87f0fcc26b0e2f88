#pragma once

#include <QDateTime>
#include <QString>

/// True when the file, its path with every double quote removed, can be opened for reading.
/// A folder is no file.
bool ExisteArchivo(const QString& path);
/// True when the file at the path, exactly as given, can be opened for reading.
bool PuedeAbrirArchivo(const QString& path);
/// Copies the source over the destination and says whether the copy was made. The copy is written
/// to a temporary file beside the destination and renamed over it only when complete, so a failed
/// copy leaves the old destination as it was. A file copied onto itself is left alone (true).
bool CopiaArchivo(const QString& source, const QString& destination);
/// Reads a yes/no word. An empty value becomes "0" (written back) and reads as false. With the
/// default true only "FALSE", "FALSO", "0", "NO", "N" are false; with the default false only "TRUE",
/// "VERDADERO", "-1", "1", "SI", "S" are true (letter case ignored).
bool ValorBooleano(QString& value, bool def);
/// The date patterns of the audit rows, in the original's date-pattern form (see formatoFechaVb).
QString FormatoFechaHora(); ///< "dd/mm/yy hh:mm"
QString FormatoFecha();     ///< "dd/mm/yy"
QString FormatoHora();      ///< "hh:mm"

/// Formats a date with a pattern of the original's form: "d"/"dd" day, "m"/"mm" month (minutes
/// when they follow an hour), "yy"/"yyyy" year, "h"/"hh" hour 0-23, "n"/"nn" minutes, "s"/"ss"
/// seconds; any other character is copied.
QString vbDateFormat(const QDateTime& when, const QString& pattern);
