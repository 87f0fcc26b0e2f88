#pragma once

#include <QString>
#include <QStringList>

// Reading table names out of the texts a recordset is opened with.
namespace sqlnames {
/// Whether the text is a table name rather than a statement ("Mi Tabla" only when bracketed).
bool isBareName(const QString& text);
/// The first table named after FROM in a statement, without brackets or hints; empty when there is none.
QString tableOfStatement(const QString& sql);
/// Splits "a.[b c]" into its parts without their quotes.
QStringList nameParts(const QString& name);
} // namespace sqlnames
