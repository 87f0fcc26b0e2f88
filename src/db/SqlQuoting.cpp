#include "SqlQuoting.h"

#include "platform/korvex/ClsHerramientas.h"

QString sqlDateText(const QDateTime& date, SqlDialect dialect) {
    return date.toString(dialect == SqlDialect::MySql ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                      : QStringLiteral("yyyyMMdd HH:mm:ss"));
}

QString sqlDateLiteral(const QDateTime& date, SqlDialect dialect) {
    const QString quoted = u'\'' + sqlDateText(date, dialect) + u'\'';
    if (dialect == SqlDialect::Oracle)
        return QStringLiteral("TO_DATE(") + quoted + QStringLiteral(",'YYYYMMDD HH24:MI:SS')");
    return quoted;
}

QString sqlEscapedText(const QString& text, SqlDialect dialect) {
    QString body = text;
    if (dialect == SqlDialect::MySql)
        body.replace(u'\\', QStringLiteral("\\\\"));
    body.replace(u'\'', QStringLiteral("''"));
    return body;
}

QString sqlTextLiteral(const QString& text, SqlDialect dialect) {
    return u'\'' + sqlEscapedText(text, dialect) + u'\'';
}

QString sqlValue(const Variant& value, const QString& kind, SqlDialect dialect) {
    Variant v = value;
    if (kind == QStringLiteral("@")) {
        if (v.isNull())
            v = Variant(0);
        const QString text = v.type() == Variant::Type::Date ? sqlDateText(v.dateValue(), dialect) : v.toString();
        // Currency::toString always writes "." and no grouping, so the locale never reaches SQL.
        return ClsHerramientas::instance().ValorNumerico(text).toString();
    }
    if (v.isNull())
        return QStringLiteral("NULL");
    const QString body = v.type() == Variant::Type::Date ? sqlDateText(v.dateValue(), dialect) : v.toString();
    return kind == QStringLiteral("'") ? sqlTextLiteral(body, dialect) : body;
}
