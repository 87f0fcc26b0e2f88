#pragma once

#include "db/SqlDialect.h"
#include "platform/util/Variant.h"

#include <QDateTime>
#include <QString>

// Values written into SQL text, for the database they go to. Free functions, so that code writing to the
// web shop quotes for MySQL without the ERP's database object; DB_Dll::SQLValue is sqlValue for its own
// connection. A dialect of SqlDialect::Default is taken as SQL Server.

/// A date as the dialect reads it whatever the server's regional settings, without quotes: MySQL
/// "yyyy-mm-dd hh:mm:ss", every other "yyyymmdd hh:mm:ss" (SQL Server reads it the same in every language).
QString sqlDateText(const QDateTime& date, SqlDialect dialect);
/// A date literal: sqlDateText between quotes; for Oracle inside TO_DATE with the mask that reads it.
QString sqlDateLiteral(const QDateTime& date, SqlDialect dialect);
/// The body of a text literal: every quote doubled, and for MySQL every backslash escaped too.
QString sqlEscapedText(const QString& text, SqlDialect dialect);
/// A text literal: sqlEscapedText between single quotes.
QString sqlTextLiteral(const QString& text, SqlDialect dialect);
/// The literal for a value. Kind "@" is a number ("." as decimal point, Null as 0, a date as its sqlDateText
/// read as a number), "'" a text (Null as NULL, a date as sqlDateText); any other kind pastes the value's text
/// unquoted (Null as NULL).
QString sqlValue(const Variant& value, const QString& kind, SqlDialect dialect);
