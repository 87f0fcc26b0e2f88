#pragma once

#include "platform/util/Variant.h"

#include <QString>
#include <QStringList>
#include <vector>

class Recordset;

/// Raises the error of an ERP read that the database class gave up on after its own box (the error its
/// connection holds, else "No se pudo leer " & `what`), so that the read's caller does not take the
/// failure for "no rows" and the upload's handler decides: retry, skip, or leave.
[[noreturn]] void raiseErpReadFailure(const QString& source, const QString& what);

/// The rows of one or several ERP queries (a statement split in parts stays one list), read into memory
/// and walked forward: position and count are those of the whole list.
class ErpRows {
public:
    /// Takes every row of an open recordset, which it leaves at its end. The first one sets the columns.
    void append(Recordset& rs);
    void clear();

    /// Index of a column by name (letter case ignored); raises run-time error 3265 when there is none.
    int column(const QString& name) const;
    bool hasColumn(const QString& name) const;
    long count() const { return m_count; }
    /// 1-based position of the current row.
    long position() const { return m_current + 1; }
    bool atEnd() const { return m_current >= count(); }
    void next() { ++m_current; }
    /// The current row's value of a column (Null as the database gave it).
    const Variant& value(int column) const { return m_byColumn[column][m_current]; }

private:
    QStringList m_columns;
    std::vector<std::vector<Variant>> m_byColumn; ///< [column][row], as GetRows gives them
    long m_count = 0;
    long m_current = 0;
};
