#include "RecordsetWriter.h"

#include "platform/recordset/AdoConstants.h"
#include "platform/recordset/ConnectionCore.h"
#include "platform/recordset/RecordsetData.h"
#include "platform/recordset/SqlNames.h"

#include <QStringList>

namespace {
bool comparable(int adoType) {
    // A single-precision value may come back widened otherwise than the server widens it when comparing.
    return adoType != ado::adSingle;
}

/// The column as it can be compared with a value: SQL Server compares none of its old long types (text,
/// ntext, image) with "=", and their successors (varchar(max), varbinary(max)) cast to themselves unchanged.
QString comparedAs(BackendKind kind, int adoType, const QString& column) {
    if (kind != BackendKind::SqlServer)
        return column;
    switch (adoType) {
    case ado::adLongVarChar:
    case ado::adLongVarWChar:
        return QStringLiteral("CAST(") + column + QStringLiteral(" AS NVARCHAR(MAX))");
    case ado::adLongVarBinary:
        return QStringLiteral("CAST(") + column + QStringLiteral(" AS VARBINARY(MAX))");
    default:
        return column;
    }
}

/// How a change finds its row. `unique`: the terms name one row at most (rowid, primary key, a unique
/// index without Null); otherwise they are every value the row was read with, and may match several.
struct Locator {
    QStringList terms;
    std::vector<Variant> params;
    bool unique = false;
    QString where() const { return terms.join(QStringLiteral(" AND ")); }
};

QString keyColumnsError() {
    return QStringLiteral("Insufficient key column information for updating or refreshing.");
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
    // The rows' own names hold only for the table they were read from.
    const bool rowIds = !d.rowIdTable.isEmpty() && d.rowIdTable.compare(parts.last(), Qt::CaseInsensitive) == 0;

    // The table's keys, as columns of the recordset; a key with a column the recordset lacks is no use.
    std::vector<int> primary;
    std::vector<std::vector<int>> uniques;
    bool keysKnown = false;
    auto asColumns = [&](const std::vector<QString>& names) {
        std::vector<int> out;
        for (const QString& k : names) {
            const int i = d.indexOf(k);
            if (i < 0)
                return std::vector<int>{};
            out.push_back(i);
        }
        return out;
    };
    auto learnKeys = [&]() {
        if (keysKnown)
            return;
        keysKnown = true;
        try {
            primary = asColumns(db.primaryKey(parts.last()));
        } catch (const DbFailure&) {
            primary.clear();
        }
        if (!primary.empty())
            return;
        try {
            for (const std::vector<QString>& key : db.uniqueKeys(parts.last()))
                if (std::vector<int> cols = asColumns(key); !cols.empty())
                    uniques.push_back(std::move(cols));
        } catch (const DbFailure&) {
            uniques.clear();
        }
    };

    auto locate = [&](const RowState& row) {
        Locator l;
        if (rowIds && !row.rowId.isMissing()) {
            l.terms << d.rowIdColumn + QStringLiteral(" = ?");
            l.params.push_back(row.rowId);
            l.unique = true;
            return l;
        }
        learnKeys();
        auto keyed = [&](const std::vector<int>& cols) {
            for (int c : cols)
                if (row.original[c].isMissing())
                    return false; // Null is allowed in a unique index more than once
            for (int c : cols) {
                l.terms << columnName(c) + QStringLiteral(" = ?");
                l.params.push_back(row.original[c]);
            }
            l.unique = true;
            return true;
        };
        if (!primary.empty() && keyed(primary))
            return l;
        for (const std::vector<int>& key : uniques)
            if (keyed(key))
                return l;
        // Every value the row was read with, long text and binary too: leaving any out lets rows that differ
        // only there match as well.
        for (size_t c = 0; c < d.columns.size(); ++c) {
            if (!comparable(d.columns[c].adoType) || d.columns[c].autoIncrement)
                continue;
            const Variant& v = row.original[c];
            if (v.isMissing()) {
                l.terms << columnName(c) + QStringLiteral(" IS NULL");
            } else {
                l.terms << comparedAs(core->kind, d.columns[c].adoType, columnName(c)) + QStringLiteral(" = ?");
                l.params.push_back(v);
            }
        }
        if (l.terms.isEmpty())
            core->raise(adoerr::Unspecified, keyColumnsError());
        return l;
    };

    // Changes the row `l` finds, and only when it finds one row: a statement that would change several
    // (identical rows of a table without a key) changes none and says so.
    auto change = [&](const QString& head, std::vector<Variant> params, const Locator& l) {
        QString sql = head + QStringLiteral(" WHERE ") + l.where();
        params.insert(params.end(), l.params.begin(), l.params.end());
        if (!l.unique) {
            // Counted in a derived table: MySQL reads it whole before it changes the table it counts.
            sql += QStringLiteral(" AND (SELECT em_rows.n FROM (SELECT COUNT(*) AS n FROM ") + table +
                   QStringLiteral(" WHERE ") + l.where() + QStringLiteral(") em_rows) = 1");
            params.insert(params.end(), l.params.begin(), l.params.end());
        }
        const long affected = db.executeMany(sql, {params});
        if (affected == 1 || (affected > 1 && l.unique))
            return;
        if (affected == 0 && !l.unique) {
            ExecResult n = db.execute(
                QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + l.where(), l.params);
            if (n.hasRows && !n.table.rows.empty() && n.table.rows[0][0].toInt64() > 1)
                core->raise(adoerr::Unspecified, keyColumnsError());
        }
        if (affected == 0)
            core->raise(adoerr::RowNotLocated, adoerr::message(adoerr::RowNotLocated));
    };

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
                change(QStringLiteral("DELETE FROM ") + table, {}, locate(row));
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
                if (!sets.isEmpty())
                    change(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                               sets.join(QStringLiteral(", ")),
                           std::move(params), locate(row));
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
