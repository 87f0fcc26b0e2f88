#pragma once

#include "platform/util/Currency.h"

#include <QString>

/// The values of one web row as the INSERT takes them, "(v1,v2,...)", each written as a web literal.
class RowValues {
public:
    RowValues();
    /// A text literal (quotes doubled, backslashes escaped).
    RowValues& text(const QString& value);
    /// A number literal ("12.5").
    RowValues& number(Currency value);
    /// A literal written as given ("0", "''", or one made before).
    RowValues& literal(const QString& value);
    /// The closed list.
    QString finish();

private:
    void next();
    QString m_text;
    bool m_first = true;
};
