/*
 * Builds one parenthesised value list for a multi-row INSERT by appending literals to a single
 * string. next() places the commas between values, and finish() closes the list and logs once if
 * any text lost characters.
 */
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
    // The literal webText writes, written straight into the row: most texts need no character changed.
    bool plain = true;
    // A text with no quote, backslash, NUL or surrogate is copied as it is. Any one of these sends
    // the whole text through the filter and escaping below.
    for (const QChar c : value)
        plain = plain && c != u'\'' && c != u'\\' && !c.isNull() && !c.isSurrogate();
    m_text += u'\'';
    if (plain) {
        m_text += value;
    } else {
        const QString kept = withoutUnsafeCharacters(value, &m_dropped);
        for (const QChar c : kept) {
            // Example: O'Ne\x is written as 'O''Ne\\x'.
            if (c == u'\'')
                m_text += u'\'';
            else if (c == u'\\')
                m_text += u'\\';
            m_text += c;
        }
    }
    m_text += u'\'';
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
    // The row name is filtered too before it goes into the log, with "fila web" used when none was
    // given.
    if (m_dropped)
        logDroppedCharacters(QStringLiteral("EnviarCatalogoWeb"),
                             m_rowName.isEmpty() ? QStringLiteral("fila web") : withoutUnsafeCharacters(m_rowName));
    m_text += u')';
    return m_text;
}
