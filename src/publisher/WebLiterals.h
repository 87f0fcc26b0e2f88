#pragma once

#include "platform/util/Currency.h"
#include "platform/util/Variant.h"

#include <QString>

// Values as the upload writes them into web statements (MySQL) and ERP filters.

/// A text literal for the web database: between quotes, quotes doubled and backslashes escaped; Null
/// gives NULL. Callers pass values read through ValorCampo, so a missing value gives ''.
QString webText(const Variant& value);
/// A number literal for the web database: the value's text read by ValorNumerico, "." as decimal
/// separator, no quotes, no trailing zeros ("12.5"); Null and the empty text give 0.
QString webNumber(const Variant& value);
QString webNumber(Currency value);
/// A text literal for the ERP database (quoted for its own connection).
QString erpText(const QString& value);

/// The text of a field's value as the web columns take it: Null and Empty give "", a Boolean "1" or "0",
/// a date "yyyy-mm-dd" ("yyyy-mm-dd hh:mm:ss" when it has a time of day), anything else its own text.
/// Never depends on the machine's locale.
QString valueText(const Variant& value);
/// A field's value as a money value (ValorNumerico of its text; Null gives 0).
Currency valueNumber(const Variant& value);
