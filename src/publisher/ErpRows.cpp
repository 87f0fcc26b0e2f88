#include "ErpRows.h"

#include "platform/recordset/AdoError.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RuntimeError.h"

void ErpRows::append(Recordset& rs) {
    if (m_columns.isEmpty()) {
        const Fields fields = rs.fields();
        for (int i = 0; i < fields.count(); ++i)
            m_columns << fields.item(i).name();
    }
    if (rs.eof())
        return;
    // GetRows gives [field][row]; the run walks rows.
    const std::vector<std::vector<Variant>> byField = rs.getRows();
    const size_t rows = byField.empty() ? 0 : byField.front().size();
    m_rows.reserve(m_rows.size() + rows);
    for (size_t r = 0; r < rows; ++r) {
        std::vector<Variant> row;
        row.reserve(byField.size());
        for (const auto& field : byField)
            row.push_back(field[r]);
        m_rows.push_back(std::move(row));
    }
}

void ErpRows::clear() {
    m_columns.clear();
    m_rows.clear();
    m_current = 0;
}

int ErpRows::column(const QString& name) const {
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    throw RuntimeError(adoerr::ItemNotFound,
                       QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                                      "ordinal. (%1)")
                           .arg(name),
                       QStringLiteral("ADODB.Fields"));
}

bool ErpRows::hasColumn(const QString& name) const {
    for (const QString& c : m_columns)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
