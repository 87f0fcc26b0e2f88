#include "WebLiterals.h"

#include "db/DB_Dll.h"
#include "db/SqlQuoting.h"
#include "platform/korvex/ClsHerramientas.h"

QString webText(const Variant& value) {
    return sqlValue(value, QStringLiteral("'"), SqlDialect::MySql);
}

QString webNumber(const Variant& value) {
    if (value.type() == Variant::Type::Currency)
        return value.currencyValue().toString();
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
        const QDateTime& d = value.dateValue();
        return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("yyyy-MM-dd"))
                                       : d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
    return ClsHerramientas::instance().ValorNumerico(valueText(value));
}
