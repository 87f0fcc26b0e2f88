/*
 * Field reads and writes one column of whichever row the shared RecordsetData stands on at call
 * time, through atRow() and current(), so it holds no row of its own. Reads and writes away from a
 * row raise NoCurrentRecord. Writes need an open, non-read-only recordset, and they start an edit
 * on the first change.
 */
#include "Field.h"

#include "platform/recordset/AdoConstants.h"
#include "platform/recordset/AdoError.h"
#include "platform/recordset/RecordsetData.h"
#include "platform/util/RuntimeError.h"

namespace {
const QString Source = QStringLiteral("ADODB.Field");

[[noreturn]] void noCurrentRecord() {
    throw RuntimeError(adoerr::NoCurrentRecord, adoerr::message(adoerr::NoCurrentRecord), Source);
}
} // namespace

Field::Field(std::shared_ptr<RecordsetData> data, int index) : m_data(std::move(data)), m_index(index) {}

QString Field::name() const {
    return m_data->columns[m_index].name;
}

Variant Field::value() const {
    if (!m_data->open)
        throw RuntimeError(adoerr::ObjectClosed, adoerr::message(adoerr::ObjectClosed), Source);
    if (!m_data->atRow())
        noCurrentRecord();
    const Variant& v = m_data->current().values[m_index];
    // A column left unassigned in a new row reads as Null, as ADO shows it.
    return v.isEmpty() ? Variant::null() : v;
}

Variant Field::originalValue() const {
    if (!m_data->atRow())
        noCurrentRecord();
    const RowState& row = m_data->current();
    // A row that keeps no original values (an empty original vector) answers Null for every
    // column.
    if (row.original.empty())
        return Variant::null();
    return row.original[m_index];
}

void Field::setValue(const Variant& v) {
    RecordsetData& d = *m_data;
    if (!d.open)
        throw RuntimeError(adoerr::ObjectClosed, adoerr::message(adoerr::ObjectClosed), Source);
    if (d.lockType == ado::LockReadOnly)
        throw RuntimeError(adoerr::NotUpdatable, adoerr::message(adoerr::NotUpdatable), Source);
    if (!d.atRow())
        noCurrentRecord();
    RowState& row = d.current();
    // Only the first change of an edit copies the whole row into editBackup, so the backup keeps
    // the values from before the edit however many fields are set afterwards.
    if (d.editMode == ado::EditNone) {
        d.editBackup = row.values;
        d.editMode = ado::EditInProgress;
    }
    // Empty is stored as Null, as value() would show it anyway, so a later read and this write
    // agree.
    row.values[m_index] = v.isEmpty() ? Variant::null() : v;
    row.modified = true;
}

int Field::type() const {
    return m_data->columns[m_index].adoType;
}

long Field::definedSize() const {
    return m_data->columns[m_index].definedSize;
}

long Field::actualSize() const {
    if (!m_data->atRow())
        noCurrentRecord();
    const Variant& v = m_data->current().values[m_index];
    // Text counts UTF-16 units and binary counts bytes; numbers, dates and other fixed types
    // report the column's definedSize, e.g. 4 for an integer column.
    switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return 0;
    case Variant::Type::String:
        return v.stringValue().size();
    case Variant::Type::Bytes:
        return v.toBytes().size();
    default:
        return m_data->columns[m_index].definedSize;
    }
}

int Field::precision() const {
    return m_data->columns[m_index].precision;
}

int Field::numericScale() const {
    return m_data->columns[m_index].scale;
}
