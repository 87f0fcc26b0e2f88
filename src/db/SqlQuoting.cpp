#include "SqlQuoting.h"

#include "platform/korvex/ClsHerramientas.h"

QString sqlDateText(const QDateTime& date, SqlDialect dialect) {
    // Default, SqlServer and Oracle share the compact form; only MySql takes the dashed one.
    return date.toString(dialect == SqlDialect::MySql ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                      : QStringLiteral("yyyyMMdd HH:mm:ss"));
}

QString sqlDateLiteral(const QDateTime& date, SqlDialect dialect) {
    const QString quoted = u'\'' + sqlDateText(date, dialect) + u'\'';
    // The Oracle mask reads the compact text above: four-digit year, month, day, then 24-hour
    // time.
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
    // Built in one piece: it runs for every text value of every row the web upload sends.
    const bool mysql = dialect == SqlDialect::MySql;
    qsizetype extra = 0;
    for (const QChar c : text)
        extra += c == u'\'' || (mysql && c == u'\\');
    QString out;
    out.reserve(text.size() + extra + 2);
    out += u'\'';
    // With nothing to double, the text is copied in one append.
    if (extra == 0) {
        out += text;
    } else {
        for (const QChar c : text) {
            if (c == u'\'' || (mysql && c == u'\\'))
                out += c;
            out += c;
        }
    }
    out += u'\'';
    return out;
}

QString sqlValue(const Variant& value, const QString& kind, SqlDialect dialect) {
    if (kind == QLatin1String("@")) {
        // A Null number counts as 0, and a date goes through its sqlDateText; either way the text
        // is then parsed by ValorNumerico.
        const Variant number = value.isNull() ? Variant(0) : value;
        const QString text =
            number.type() == Variant::Type::Date ? sqlDateText(number.dateValue(), dialect) : number.toString();
        // Currency::toString always writes "." and no grouping, so the locale never reaches SQL.
        return ClsHerramientas::instance().ValorNumerico(text).toString();
    }
    if (value.isNull())
        return QStringLiteral("NULL");
    const QString body =
        value.type() == Variant::Type::Date ? sqlDateText(value.dateValue(), dialect) : value.toString();
    // Only kind "'" is quoted; any other kind pastes the body unquoted.
    return kind == QLatin1String("'") ? sqlTextLiteral(body, dialect) : body;
}
