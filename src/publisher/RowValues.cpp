#include "RowValues.h"

#include "WebLiterals.h"
#include "core/TratamientoErrores.h"
#include "platform/recordset/TextChecks.h"

RowValues::RowValues(const QString& rowName) : m_rowName(rowName) {
    m_text.reserve(512);
    m_text += u'(';
}

void RowValues::next() {
    if (!m_first)
        m_text += u',';
    m_first = false;
}

RowValues& RowValues::text(const QString& value) {
    next();
    m_text += webText(Variant(withoutUnsafeCharacters(value, &m_dropped)));
    return *this;
}

RowValues& RowValues::number(Currency value) {
    next();
    m_text += value.toString();
    return *this;
}

RowValues& RowValues::literal(const QString& value) {
    next();
    m_text += value;
    return *this;
}

QString RowValues::finish() {
    if (m_dropped)
        logDroppedCharacters(QStringLiteral("EnviarCatalogoWeb"),
                             m_rowName.isEmpty() ? QStringLiteral("fila web") : withoutUnsafeCharacters(m_rowName));
    m_text += u')';
    return m_text;
}
