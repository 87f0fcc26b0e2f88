#include "RecordsetWriter.h"

#include "platform/recordset/AdoConstants.h"
#include "platform/recordset/ConnectionCore.h"
#include "platform/recordset/RecordsetData.h"
#include "platform/recordset/SqlNames.h"

#include <QStringList>

namespace {
bool comparable(int adoType) {
    // Long text, binary and floating values make poor row locators.
    switch (adoType) {
    case ado::adLongVarChar:
    case ado::adLongVarWChar:
    case ado::adLongVarBinary:
    case ado::adBinary:
    case ado::adVarBinary:
    case ado::adSingle:
    case ado::adDouble:
        return false;
    default:
        return true;
    }
}
} // namespace

void writePendingRows(RecordsetData& d, bool all) {
    std::shared_ptr<ConnectionCore> core = d.connection;
    core->errors.clear();
    core->requireOpen();
    if (d.baseTable.isEmpty())
        core->raise(adoerr::NotUpdatable, QStringLiteral("Insufficient base table information for updating or "
                                                         "refreshing."));
    Backend& db = *core->backend;
    QStringList parts = sqlnames::nameParts(d.baseTable);
    // Only SQL Server knows owners ("dbo.T"); elsewhere the table is the last part.
    if (core->kind != BackendKind::SqlServer && parts.size() > 1)
        parts = QStringList{parts.last()};
    QStringList quoted;
    for (const QString& p : parts)
        quoted << db.quoteName(p);
    const QString table = quoted.join(u'.');
    auto columnName = [&](size_t c) {
        const ColumnInfo& col = d.columns[c];
        return db.quoteName(col.baseColumn.isEmpty() ? col.name : col.baseColumn);
    };

    std::vector<int> keyColumns;
    bool keysKnown = false;
    auto locator = [&](const RowState& row, QString& where, std::vector<Variant>& params) {
        if (!keysKnown) {
            keysKnown = true;
            try {
                for (const QString& k : db.primaryKey(parts.last())) {
                    int i = d.indexOf(k);
                    if (i < 0) {
                        keyColumns.clear();
                        break;
                    }
                    keyColumns.push_back(i);
                }
            } catch (const DbFailure&) {
                keyColumns.clear();
            }
            if (keyColumns.empty())
                for (size_t c = 0; c < d.columns.size(); ++c)
                    if (comparable(d.columns[c].adoType) && !d.columns[c].autoIncrement)
                        keyColumns.push_back(static_cast<int>(c));
        }
        QStringList terms;
        for (int c : keyColumns) {
            const Variant& v = row.original[c];
            if (v.isMissing()) {
                terms << columnName(c) + QStringLiteral(" IS NULL");
            } else {
                terms << columnName(c) + QStringLiteral(" = ?");
                params.push_back(v);
            }
        }
        where = terms.join(QStringLiteral(" AND "));
    };

    auto rowNotFound = [&]() { core->raise(adoerr::RowNotLocated, adoerr::message(adoerr::RowNotLocated)); };

    size_t i = 0;
    const size_t n = d.rows.size();
    size_t only = all ? n : static_cast<size_t>(d.position);
    while (i < n) {
        RowState& row = d.rows[i];
        if (row.written || (!all && i != only)) {
            ++i;
            continue;
        }
        try {
            if (row.deleted) {
                QString where;
                std::vector<Variant> params;
                locator(row, where, params);
                long affected = db.executeMany(
                    QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where, {params});
                if (affected == 0)
                    rowNotFound();
                row.written = true;
                ++i;
            } else if (row.isNew && row.original.empty()) {
                // Consecutive new rows with the same assigned columns go as one statement with arrays.
                std::vector<size_t> cols;
                for (size_t c = 0; c < d.columns.size(); ++c)
                    if (!row.values[c].isEmpty())
                        cols.push_back(c);
                size_t j = i;
                std::vector<std::vector<Variant>> batch;
                while (j < n && (all || j == only)) {
                    RowState& r = d.rows[j];
                    if (r.written || r.deleted || !(r.isNew && r.original.empty()))
                        break;
                    std::vector<size_t> rc;
                    for (size_t c = 0; c < d.columns.size(); ++c)
                        if (!r.values[c].isEmpty())
                            rc.push_back(c);
                    if (rc != cols)
                        break;
                    std::vector<Variant> params;
                    for (size_t c : cols)
                        params.push_back(r.values[c]);
                    batch.push_back(std::move(params));
                    ++j;
                }
                QStringList names, marks;
                for (size_t c : cols) {
                    names << columnName(c);
                    marks << QStringLiteral("?");
                }
                QString sql = cols.empty() ? QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES")
                                           : QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                                                 names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                                 marks.join(QStringLiteral(", ")) + QStringLiteral(")");
                if (cols.empty())
                    batch.assign(batch.size(), {});
                db.executeMany(sql, batch);
                for (size_t k = i; k < j; ++k) {
                    RowState& r = d.rows[k];
                    for (auto& v : r.values)
                        if (v.isEmpty())
                            v = Variant::null();
                    r.original = r.values;
                    r.modified = false;
                    r.written = true;
                }
                i = j;
            } else {
                QStringList sets;
                std::vector<Variant> params;
                for (size_t c = 0; c < d.columns.size(); ++c) {
                    if (!(row.values[c] == row.original[c])) {
                        sets << columnName(c) + QStringLiteral(" = ?");
                        params.push_back(row.values[c]);
                    }
                }
                if (!sets.isEmpty()) {
                    QString where;
                    locator(row, where, params);
                    long affected =
                        db.executeMany(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                                           sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where,
                                       {params});
                    if (affected == 0)
                        rowNotFound();
                }
                row.original = row.values;
                row.modified = false;
                row.written = true;
                ++i;
            }
        } catch (const DbFailure& f) {
            core->raise(f);
        }
    }
}
