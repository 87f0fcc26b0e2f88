#include "RowValues.h"

#include "WebLiterals.h"

RowValues::RowValues() {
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
    m_text += webText(Variant(value));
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
    m_text += u')';
    return m_text;
}
