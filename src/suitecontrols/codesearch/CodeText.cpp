/*
 * Turns codes and connection texts into the forms the code search control reads and writes,
 * without database access. formatCode pads numeric codes, nextCode proposes the code after those
 * already stored, databaseName reads the database out of a connection text, and fieldText reads a
 * database value as text.
 */
#include "CodeText.h"

#include "platform/util/TextRules.h"

QString CodeText::formatCode(const QString& codigo, const Variant& largo) {
    int width = static_cast<int>(codigo.size());
    try {
        if (!largo.isMissing() && largo.toInt32() > 0)
            width = largo.toInt32();
    } catch (const std::exception&) {
        // a width that is no number leaves the code's own length
    }
    // The numeric test looks at codigo before it is trimmed.
    if (!Variant(codigo).isNumeric())
        return vb::trim(codigo);
    const QString t = vb::trim(codigo);
    // Example: "7" with width 4 gives "   7"; "12345" with width 4 is cut to "1234".
    if (t.size() >= width)
        return t.left(width);
    return t.rightJustified(width, u' ');
}

std::optional<QString> CodeText::databaseName(const QString& text) {
    const int at = vb::inStr(text, QStringLiteral("database"));
    if (at == 0)
        return std::nullopt;
    const int end = vb::inStr(text, QStringLiteral(";"), at);
    // inStr positions are 1-based with 0 for no match, and the item keeps its ";" until the next
    // line. Example: "server=a;database=Ventas;" gives item "database=Ventas;", then
    // "database=Ventas", then "Ventas".
    QString item = end > 0 ? vb::mid(text, at, end - at + 1) : QString();
    item.remove(u';');
    return vb::mid(item, vb::inStr(item, QStringLiteral("=")) + 1);
}

QString CodeText::nextCode(const std::vector<QString>& storedCodes, int width) {
    qint64 largest = 0;
    for (const QString& stored : storedCodes) {
        const QString t = vb::trim(stored);
        // Whole numbers only, and short enough that one more still fits.
        if (t.isEmpty() || t.size() > 18)
            continue;
        bool digits = true;
        for (QChar ch : t)
            digits = digits && ch >= u'0' && ch <= u'9';
        if (digits)
            largest = std::max(largest, t.toLongLong());
    }
    // Example: stored "  7", "12" and "A3" give largest 12, so "13", padded to "  13" for width 4.
    const QString number = QString::number(largest + 1);
    return width > number.size() ? number.rightJustified(width, u' ') : number;
}

QString CodeText::fieldText(const Variant& value) {
    try {
        return value.isNull() ? QString() : value.toString();
    } catch (const std::exception&) {
        return QString();
    }
}
