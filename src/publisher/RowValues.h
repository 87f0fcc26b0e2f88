#pragma once

#include "platform/util/Currency.h"

#include <QString>

/// The values of one web row as the INSERT takes them, "(v1,v2,...)", each written as a web literal.
class RowValues {
public:
    /// `rowName` names the row (a table and its code) in the error log when a text loses characters.
    explicit RowValues(const QString& rowName = QString());
    /// A text literal (quotes doubled, backslashes escaped). Characters no database takes (a NUL from an
    /// ERP text) are left out, so that one such text cannot keep its row, and every row sent with it in one
    /// statement, from the web; the row is named in the error log.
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
    QString m_rowName;
    bool m_first = true;
    bool m_dropped = false;
};
