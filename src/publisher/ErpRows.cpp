/*
 * Holds an ERP query's rows column by column, appending each recordset part as it comes. Column
 * names are taken from the first part. Columns are found by name, ignoring case. Read failures are
 * raised with the connection's first error when there is one.
 */
#include "ErpRows.h"

#include "db/DB_Dll.h"
#include "platform/recordset/AdoError.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Fields.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RuntimeError.h"

// The connection's first error wins; only without one is the generic "No se pudo leer" message
// raised.
void raiseErpReadFailure(const QString& source, const QString& what) {
    const Errors& errors = gDB().gCnn().errors();
    if (!errors.isEmpty())
        throw RuntimeError(errors.item(0).number, errors.item(0).description, source);
    throw RuntimeError(adoerr::ObjectClosed, QStringLiteral("No se pudo leer ") + what + u'.', source);
}

void ErpRows::append(Recordset& rs) {
    // Names come from the first part only; later parts are checked just for their column count.
    if (m_columns.isEmpty()) {
        const Fields fields = rs.fields();
        for (int i = 0; i < fields.count(); ++i)
            m_columns << fields.item(i).name();
        m_byColumn.resize(m_columns.size());
    }
    // An empty first part still records the names, so lookups work on a query with no rows.
    if (rs.eof())
        return;
    std::vector<std::vector<Variant>> byColumn = rs.getRows();
    if (byColumn.size() != m_byColumn.size())
        throw RuntimeError(adoerr::InvalidArgument,
                           QStringLiteral("Las partes de una misma consulta dan columnas distintas."),
                           QStringLiteral("ADODB.Recordset"));
    // The row count is the first column's length: three columns of five values add 5 to m_count.
    const long rows = byColumn.empty() ? 0 : static_cast<long>(byColumn.front().size());
    for (size_t c = 0; c < byColumn.size(); ++c) {
        // The first batch is moved in whole, and later ones are appended after it.
        if (m_byColumn[c].empty())
            m_byColumn[c] = std::move(byColumn[c]);
        else
            m_byColumn[c].insert(m_byColumn[c].end(), std::make_move_iterator(byColumn[c].begin()),
                                 std::make_move_iterator(byColumn[c].end()));
    }
    m_count += rows;
}

void ErpRows::clear() {
    m_columns.clear();
    m_byColumn.clear();
    m_count = 0;
    m_current = 0;
}

// The first case-insensitive match wins; a missing name throws, whereas hasColumn just answers
// false.
int ErpRows::column(const QString& name) const {
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    throwFieldNotFound(name);
}

bool ErpRows::hasColumn(const QString& name) const {
    for (const QString& c : m_columns)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
