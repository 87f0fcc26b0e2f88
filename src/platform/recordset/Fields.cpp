/*
 * Fields hands out Field handles over one shared RecordsetData, by index checked against the
 * column count or by name through RecordsetData::indexOf. Every lookup failure raises ItemNotFound
 * with source ADODB.Fields.
 */
#include "Fields.h"

#include "platform/recordset/AdoError.h"
#include "platform/recordset/RecordsetData.h"
#include "platform/util/RuntimeError.h"

namespace {
[[noreturn]] void notFound() {
    throw RuntimeError(adoerr::ItemNotFound, adoerr::message(adoerr::ItemNotFound), QStringLiteral("ADODB.Fields"));
}
} // namespace

// Unlike the local notFound(), it appends the missing name to the message, e.g. "(Total)".
void throwFieldNotFound(const QString& name) {
    throw RuntimeError(adoerr::ItemNotFound, adoerr::message(adoerr::ItemNotFound) + QStringLiteral(" (%1)").arg(name),
                       QStringLiteral("ADODB.Fields"));
}

Fields::Fields(std::shared_ptr<RecordsetData> data) : m_data(std::move(data)) {}

int Fields::count() const {
    return static_cast<int>(m_data->columns.size());
}

Field Fields::item(int index) const {
    if (index < 0 || index >= count())
        notFound();
    return Field(m_data, index);
}

Field Fields::item(const QString& name) const {
    int i = indexOf(name);
    if (i < 0)
        notFound();
    return Field(m_data, i);
}

// Answers -1 when no column matches; item(name) turns that into ItemNotFound.
int Fields::indexOf(const QString& name) const {
    return m_data->indexOf(name);
}
