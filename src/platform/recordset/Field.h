#pragma once

#include "platform/util/Variant.h"

#include <QString>
#include <memory>

struct RecordsetData;

/// One column of a recordset's current row. A light handle: it reads and writes the row the recordset
/// stands on when it is used, so a Field taken before a move shows the new row after it.
class Field {
public:
    Field(std::shared_ptr<RecordsetData> data, int index);

    QString name() const;
    /// The value in the current row (Null distinct from the empty text). Raises 3021 at BOF/EOF.
    Variant value() const;
    /// The value as read from the database, before changes made through this recordset.
    Variant originalValue() const;
    /// Writes the value into the current row (starts an edit on an updatable recordset; raises 3251
    /// on a read-only one).
    void setValue(const Variant& v);
    Field& operator=(const Variant& v) {
        setValue(v);
        return *this;
    }
    /// ADO data type number (ado::adVarChar, ado::adInteger, ...).
    int type() const;
    /// Declared size: characters for text, bytes for binary, the fixed size of other types.
    long definedSize() const;
    /// Length of the current value (characters of text, bytes of binary); 0 for Null.
    long actualSize() const;
    int precision() const;
    int numericScale() const;
    int index() const { return m_index; }

private:
    std::shared_ptr<RecordsetData> m_data;
    int m_index;
};
