#include "WebLiterals.h"

#include "db/DB_Dll.h"
#include "db/SqlQuoting.h"
#include "platform/korvex/ClsHerramientas.h"

#include <cmath>
#include <cstdio>

namespace {
/// Whole numbers the currency type holds (its 64 bits keep four decimals).
constexpr int64_t MaxWholeCurrency = INT64_MAX / Currency::Scale;
} // namespace

QString webText(const Variant& value) {
    return sqlValue(value, QStringLiteral("'"), SqlDialect::MySql);
}

QString webNumber(const Variant& value) {
    if (value.type() == Variant::Type::Currency)
        return value.currencyValue().toString();
    // A whole number within the currency's range is written as it is.
    if (value.type() == Variant::Type::Integer && value.intValue() > -MaxWholeCurrency &&
        value.intValue() < MaxWholeCurrency)
        return QString::number(value.intValue());
    return sqlValue(value, QStringLiteral("@"), SqlDialect::MySql);
}

QString webNumber(Currency value) {
    return value.toString();
}

QString erpText(const QString& value) {
    return gDB().SQLValue(Variant(value), QStringLiteral("'"));
}

QString valueText(const Variant& value) {
    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return QString();
    case Variant::Type::Boolean:
        return value.boolValue() ? QStringLiteral("1") : QStringLiteral("0");
    case Variant::Type::Date: {
        // Written by hand: QDateTime::toString goes through the locale machinery, for every row.
        const QDate d = value.dateValue().date();
        const QTime t = value.dateValue().time();
        char text[32];
        const int n = t == QTime(0, 0)
                          ? std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year(), d.month(), d.day())
                          : std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(),
                                          d.day(), t.hour(), t.minute(), t.second());
        return QString::fromLatin1(text, n);
    }
    case Variant::Type::String:
        return value.stringValue();
    default:
        return value.toString();
    }
}

Currency valueNumber(const Variant& value) {
    if (value.type() == Variant::Type::Currency)
        return value.currencyValue();
    if (value.type() == Variant::Type::Double) {
        // A computed price comes as a double. Where it is a number of at most four decimals (the double nearest
        // to it), its shortest text is that number and reads back as it: no text is written and parsed again.
        // Below 1e9 no other number of four decimals lies near the same double.
        const double d = value.doubleValue();
        if (std::fabs(d) < 1e9) {
            const double scale = static_cast<double>(Currency::Scale);
            const double scaled = std::nearbyint(d * scale);
            if (scaled / scale == d)
                return Currency::fromScaled(static_cast<int64_t>(scaled));
        }
    }
    return ClsHerramientas::instance().ValorNumerico(valueText(value));
}
