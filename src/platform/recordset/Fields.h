#pragma once

#include "platform/recordset/Field.h"

#include <QString>
#include <memory>

/// The fields of a recordset, by 0-based index or by name (letter case ignored).
class Fields {
public:
    explicit Fields(std::shared_ptr<RecordsetData> data);

    int count() const;
    /// Raises RuntimeError 3265 when there is no such index.
    Field item(int index) const;
    /// Raises RuntimeError 3265 when there is no field of that name.
    Field item(const QString& name) const;
    Field operator[](int index) const { return item(index); }
    Field operator[](const QString& name) const { return item(name); }
    /// Index of the field of that name, -1 when none.
    int indexOf(const QString& name) const;

private:
    std::shared_ptr<RecordsetData> m_data;
};

/// Raises ADO's "item cannot be found" error (3265) for a column of that name that a row does not have.
[[noreturn]] void throwFieldNotFound(const QString& name);
