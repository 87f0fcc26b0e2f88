#include "ListRows.h"

#include "platform/util/TextRules.h"

#include <QRegularExpression>

StockLevel ListRows::stockLevel(const Currency& pp, const Currency& st) {
    const Currency zero;
    // A zero reorder point with zero or negative stock falls to Other, and so does stock equal to
    // a positive point.
    if (pp == zero && st > zero)
        return StockLevel::InStockNoReorderPoint;
    if (pp > zero && st > pp)
        return StockLevel::AboveReorderPoint;
    if (pp > zero && st < pp)
        return StockLevel::BelowReorderPoint;
    return StockLevel::Other;
}

// Example: "  -12.5.3kg" reads "-12.5", because the second point ends the number; "+" alone gives
// 0.
double ListRows::leadingNumber(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    QString number;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        number += text[i++];
    bool point = false;
    bool digits = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (vb::isAsciiDigit(c)) {
            digits = true;
            number += c;
        } else if (c == u'.' && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    return digits ? number.toDouble() : 0.0;
}

QString ListRows::steppedText(double quantity) {
    return QString::number(quantity, 'f', 1);
}

QString ListRows::enteredText(double quantity) {
    return QString::number(quantity, 'f', 2);
}

std::optional<double> ListRows::typedQuantity(const QString& answer) {
    const QString t = answer.trimmed();
    if (t.isEmpty())
        return 0.0;
    // Accepts an optional plus and digits with an optional fraction, or a leading point. "3", "3."
    // and ".5" pass; "-1" and "1e3" are refused.
    static const QRegularExpression number(QStringLiteral("^\\+?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    return t.toDouble();
}
