#pragma once

#include "platform/util/Variant.h"

#include <QString>
#include <optional>
#include <vector>

/// The texts of codes and connection texts the code search control works out without a database.
class CodeText {
public:
    /// A numeric code right-aligned in `largo` characters (blanks on the left, cut to its first `largo`
    /// characters when longer); any other text trimmed. Without a `largo` above 0, the width is the
    /// length of `codigo` as given.
    static QString formatCode(const QString& codigo, const Variant& largo = Variant());
    /// The database named in a connection text: from the first "database" (letter case ignored) up to
    /// the ";" after it, what follows the first "=", not trimmed. Empty when no ";" follows; nullopt
    /// when the text names no database at all.
    static std::optional<QString> databaseName(const QString& connectionText);
    /// The code after the largest stored code that reads as a whole number (1 when none does), padded
    /// on the left with blanks to `width`; a longer number is written whole.
    static QString nextCode(const std::vector<QString>& storedCodes, int width);
    /// A database value as text: "" for Null (and for a value that cannot be read as text).
    static QString fieldText(const Variant& value);
};
