#include "Recordset.h"

#include "platform/recordset/Connection.h"
#include "platform/recordset/ConnectionCore.h"
#include "platform/recordset/RecordsetData.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <QRegularExpression>

namespace {
const QString Source = QStringLiteral("ADODB.Recordset");

[[noreturn]] void fail(int32_t number, const QString& text) {
    throw RuntimeError(number, text, Source);
}

[[noreturn]] void closedError() {
    fail(adoerr::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
}

[[noreturn]] void noCurrentRecord() {
    fail(adoerr::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                                 "Requested operation requires a current record."));
}

[[noreturn]] void notUpdatable() {
    fail(adoerr::NotUpdatable, QStringLiteral("Current Recordset does not support updating. This may be a limitation "
                                              "of the provider, or of the selected locktype."));
}

bool isBareName(const QString& s) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*[\[\]"`\w.$#@ ]+\s*$)"));
    static const QRegularExpression blank(QStringLiteral(R"(\s)"));
    QString t = s.trimmed();
    if (t.isEmpty() || !re.match(t).hasMatch())
        return false;
    // "Mi Tabla" is a name only when bracketed; a blank otherwise means a statement.
    return !blank.match(t.remove(QRegularExpression(QStringLiteral(R"(\[[^\]]*\])")))).hasMatch();
}

/// The first table named after FROM (or INTO/UPDATE) in a statement, without brackets or hints.
QString tableOfStatement(const QString& sql) {
    static const QRegularExpression re(
        QStringLiteral(
            R"(\bFROM\s+((?:\[[^\]]+\]|"[^"]+"|`[^`]+`|[\w$#@]+)(?:\s*\.\s*(?:\[[^\]]+\]|"[^"]+"|`[^`]+`|[\w$#@]+))*))"),
        QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(sql);
    if (!m.hasMatch())
        return QString();
    QString name = m.captured(1);
    name.remove(QRegularExpression(QStringLiteral(R"(\s)")));
    return name;
}

/// Splits "a.[b c]" into parts without their quotes.
QStringList nameParts(const QString& name) {
    QStringList parts;
    QString cur;
    QChar close;
    for (QChar c : name) {
        if (!close.isNull()) {
            if (c == close)
                close = QChar();
            else
                cur += c;
        } else if (c == u'[') {
            close = u']';
        } else if (c == u'"' || c == u'`') {
            close = c;
        } else if (c == u'.') {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    return parts;
}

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

int RecordsetData::indexOf(const QString& name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    QString wanted = vb::trim(name);
    for (size_t i = 0; i < columns.size(); ++i)
        if (vb::equals(columns[i].name, wanted))
            return static_cast<int>(i);
    return -1;
}

RowState& RecordsetData::current() {
    return rows[static_cast<size_t>(position)];
}
const RowState& RecordsetData::current() const {
    return rows[static_cast<size_t>(position)];
}

Recordset::Recordset() : m_data(std::make_shared<RecordsetData>()) {}
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&& o) noexcept : m_data(std::move(o.m_data)) {
    o.m_data = std::make_shared<RecordsetData>();
}
Recordset& Recordset::operator=(Recordset&& o) noexcept {
    if (this != &o) {
        m_data = std::move(o.m_data);
        o.m_data = std::make_shared<RecordsetData>();
    }
    return *this;
}

Recordset Recordset::fromData(std::shared_ptr<RecordsetData> data) {
    Recordset rs;
    rs.m_data = std::move(data);
    return rs;
}

void Recordset::requireOpen() const {
    if (!m_data->open)
        closedError();
}

void Recordset::open(const QString& source, Connection& connection, int cursorType, int lockType, long options) {
    if (m_data->open)
        fail(adoerr::ObjectOpen, QStringLiteral("Operation is not allowed when the object is open."));
    std::shared_ptr<ConnectionCore> core = connection.core();
    if (!core->isOpen())
        fail(adoerr::InvalidConnection, QStringLiteral("The connection cannot be used to perform this operation. It is "
                                                       "either closed or invalid in this context."));
    bool isTable = (options & ado::CmdTable) == ado::CmdTable && options != -1;
    if (options == -1 || options == ado::CmdUnknown)
        isTable = isBareName(source);
    QString statement = isTable ? QStringLiteral("SELECT * FROM ") + source : source;

    Recordset result = connection.execute(statement, nullptr, ado::CmdText);
    auto data = result.m_data;
    if (!data->open)
        return; // a statement without rows leaves the recordset closed, as ADO does

    data->cursorType = cursorType;
    data->lockType = lockType < ado::LockReadOnly ? ado::LockReadOnly : lockType;
    data->cursorLocation = m_data->cursorLocation;
    data->source = source;
    data->connection = core;
    if (isTable) {
        data->baseTable = vb::trim(source);
    } else {
        QString common;
        bool same = true;
        for (const ColumnInfo& c : data->columns) {
            if (c.baseTable.isEmpty())
                continue;
            if (common.isEmpty())
                common = c.baseTable;
            else if (common.compare(c.baseTable, Qt::CaseInsensitive) != 0)
                same = false;
        }
        data->baseTable = (same && !common.isEmpty()) ? common : tableOfStatement(statement);
    }
    m_data = data;
}

void Recordset::close() {
    requireOpen();
    if (m_data->editMode != ado::EditNone)
        fail(adoerr::IllegalOperation, QStringLiteral("Operation is not allowed in this context."));
    // Handles taken from this recordset keep the old data; the recordset itself starts afresh.
    int location = m_data->cursorLocation;
    m_data->open = false;
    m_data = std::make_shared<RecordsetData>();
    m_data->cursorLocation = location;
}

int Recordset::state() const {
    return m_data->open ? ado::StateOpen : ado::StateClosed;
}

namespace {
long liveCount(const RecordsetData& d) {
    return static_cast<long>(d.rows.size()) - d.deletedRows;
}
} // namespace

bool Recordset::bof() const {
    requireOpen();
    return m_data->position < 0 || liveCount(*m_data) == 0;
}

bool Recordset::eof() const {
    requireOpen();
    return m_data->position >= static_cast<long>(m_data->rows.size()) || liveCount(*m_data) == 0;
}

void Recordset::moveFirst() {
    requireOpen();
    if (m_data->editMode != ado::EditNone)
        update();
    auto& d = *m_data;
    long n = static_cast<long>(d.rows.size());
    long p = 0;
    while (p < n && d.rows[p].deleted)
        ++p;
    // An empty recordset stays at BOF/EOF without an error.
    d.position = p < n ? p : n;
}

void Recordset::moveLast() {
    requireOpen();
    if (m_data->editMode != ado::EditNone)
        update();
    auto& d = *m_data;
    long p = static_cast<long>(d.rows.size()) - 1;
    while (p >= 0 && d.rows[p].deleted)
        --p;
    d.position = p >= 0 ? p : static_cast<long>(d.rows.size());
}

void Recordset::moveNext() {
    requireOpen();
    if (eof())
        noCurrentRecord();
    if (m_data->editMode != ado::EditNone)
        update();
    auto& d = *m_data;
    long n = static_cast<long>(d.rows.size());
    long p = d.position + 1;
    while (p < n && d.rows[p].deleted)
        ++p;
    d.position = p;
}

void Recordset::movePrevious() {
    requireOpen();
    if (bof())
        noCurrentRecord();
    if (m_data->editMode != ado::EditNone)
        update();
    auto& d = *m_data;
    long p = d.position - 1;
    while (p >= 0 && d.rows[p].deleted)
        --p;
    d.position = p;
}

void Recordset::move(long rows) {
    requireOpen();
    if (rows == 0)
        return;
    if (liveCount(*m_data) == 0)
        noCurrentRecord();
    if (m_data->editMode != ado::EditNone)
        update();
    auto& d = *m_data;
    long n = static_cast<long>(d.rows.size());
    long p = d.position;
    long step = rows > 0 ? 1 : -1;
    for (long left = rows > 0 ? rows : -rows; left > 0; --left) {
        p += step;
        while (p >= 0 && p < n && d.rows[p].deleted)
            p += step;
        if (p < 0 || p >= n)
            break;
    }
    d.position = p < 0 ? -1 : (p > n ? n : p);
}

long Recordset::recordCount() const {
    requireOpen();
    return liveCount(*m_data);
}

long Recordset::absolutePosition() const {
    requireOpen();
    const auto& d = *m_data;
    if (liveCount(d) == 0)
        return -1;
    if (d.position < 0)
        return -2;
    if (d.position >= static_cast<long>(d.rows.size()))
        return -3;
    if (d.deletedRows == 0)
        return d.position + 1;
    long n = 0;
    for (long i = 0; i <= d.position; ++i)
        if (!d.rows[i].deleted)
            ++n;
    return n;
}

void Recordset::setAbsolutePosition(long position) {
    requireOpen();
    if (position < 1 || position > liveCount(*m_data))
        fail(adoerr::InvalidArgument, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or "
                                                     "are in conflict with one another."));
    if (m_data->editMode != ado::EditNone)
        update();
    auto& d = *m_data;
    long n = 0;
    for (long i = 0; i < static_cast<long>(d.rows.size()); ++i) {
        if (!d.rows[i].deleted && ++n == position) {
            d.position = i;
            return;
        }
    }
}

Fields Recordset::fields() const {
    requireOpen();
    return Fields(m_data);
}

std::vector<std::vector<Variant>> Recordset::getRows(long rows) {
    requireOpen();
    if (m_data->editMode != ado::EditNone)
        update();
    auto& d = *m_data;
    std::vector<std::vector<Variant>> out(d.columns.size());
    if (eof() && liveCount(d) > 0)
        noCurrentRecord();
    long n = static_cast<long>(d.rows.size());
    if (d.position < 0)
        moveFirst();
    long taken = 0;
    while (d.position < n && (rows < 0 || taken < rows)) {
        if (!d.rows[d.position].deleted) {
            for (size_t c = 0; c < d.columns.size(); ++c) {
                const Variant& v = d.rows[d.position].values[c];
                out[c].push_back(v.isEmpty() ? Variant::null() : v);
            }
            ++taken;
        }
        ++d.position;
    }
    while (d.position < n && d.rows[d.position].deleted)
        ++d.position;
    return out;
}

void Recordset::addNew() {
    requireOpen();
    if (m_data->lockType == ado::LockReadOnly)
        notUpdatable();
    if (m_data->editMode != ado::EditNone)
        update();
    auto& d = *m_data;
    RowState row;
    row.values.assign(d.columns.size(), Variant());
    row.isNew = true;
    row.written = false;
    d.editBackup.assign(1, Variant(static_cast<long long>(d.position)));
    d.rows.push_back(std::move(row));
    d.position = static_cast<long>(d.rows.size()) - 1;
    d.editMode = ado::EditAdd;
}

void Recordset::update() {
    requireOpen();
    auto& d = *m_data;
    if (d.lockType == ado::LockReadOnly)
        notUpdatable();
    if (d.editMode == ado::EditNone)
        return;
    if (!d.atRow())
        noCurrentRecord();
    RowState& row = d.current();
    if (d.editMode == ado::EditAdd || row.modified)
        row.written = false;
    d.editMode = ado::EditNone;
    d.editBackup.clear();
    if (d.lockType != ado::LockBatchOptimistic)
        writePending(false);
}

void Recordset::cancelUpdate() {
    requireOpen();
    auto& d = *m_data;
    if (d.editMode == ado::EditAdd) {
        long before = d.editBackup.empty() ? -1 : static_cast<long>(d.editBackup[0].intValue());
        d.rows.erase(d.rows.begin() + d.position);
        d.position = before;
        if (d.position >= static_cast<long>(d.rows.size()))
            d.position = static_cast<long>(d.rows.size());
    } else if (d.editMode == ado::EditInProgress && d.atRow()) {
        d.current().values = d.editBackup;
        d.current().modified = d.current().written ? false : d.current().modified;
    }
    d.editMode = ado::EditNone;
    d.editBackup.clear();
}

void Recordset::remove() {
    requireOpen();
    auto& d = *m_data;
    if (d.lockType == ado::LockReadOnly)
        notUpdatable();
    if (!d.atRow())
        noCurrentRecord();
    if (d.editMode == ado::EditAdd) {
        cancelUpdate();
        return;
    }
    if (d.editMode == ado::EditInProgress)
        cancelUpdate();
    RowState& row = d.current();
    row.deleted = true;
    ++d.deletedRows;
    if (row.isNew && row.original.empty()) {
        row.written = true; // never reached the database: nothing to delete there
        return;
    }
    row.written = false;
    if (d.lockType != ado::LockBatchOptimistic)
        writePending(false);
}

void Recordset::updateBatch() {
    requireOpen();
    if (m_data->lockType == ado::LockReadOnly)
        notUpdatable();
    if (m_data->editMode != ado::EditNone)
        update();
    writePending(true);
}

void Recordset::cancelBatch() {
    requireOpen();
    if (m_data->editMode != ado::EditNone)
        cancelUpdate();
    auto& d = *m_data;
    std::vector<RowState> kept;
    for (RowState& r : d.rows) {
        if (r.written) {
            kept.push_back(std::move(r));
            continue;
        }
        if (r.isNew && r.original.empty())
            continue;
        r.values = r.original;
        r.deleted = false;
        r.modified = false;
        r.written = true;
        kept.push_back(std::move(r));
    }
    d.rows = std::move(kept);
    d.deletedRows = 0;
    for (const RowState& r : d.rows)
        if (r.deleted)
            ++d.deletedRows;
    d.position = 0;
}

int Recordset::editMode() const {
    return m_data->editMode;
}
int Recordset::cursorType() const {
    return m_data->cursorType;
}
int Recordset::lockType() const {
    return m_data->lockType;
}
int Recordset::cursorLocation() const {
    return m_data->cursorLocation;
}
void Recordset::setCursorLocation(int location) {
    m_data->cursorLocation = location;
}
QString Recordset::source() const {
    return m_data->source;
}
QString Recordset::baseTable() const {
    return m_data->baseTable;
}
void Recordset::setBaseTable(const QString& table) {
    m_data->baseTable = table;
}

void Recordset::writePending(bool all) {
    auto& d = *m_data;
    std::shared_ptr<ConnectionCore> core = d.connection;
    if (!core)
        notUpdatable();
    core->errors.clear();
    core->requireOpen();
    if (d.baseTable.isEmpty())
        core->raise(adoerr::NotUpdatable, QStringLiteral("Insufficient base table information for updating or "
                                                         "refreshing."));
    Backend& db = *core->backend;
    QStringList parts = nameParts(d.baseTable);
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

    auto rowNotFound = [&]() {
        core->raise(static_cast<int32_t>(0x80040E38u),
                    QStringLiteral("Row cannot be located for updating. Some values may have been changed since it "
                                   "was last read."));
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
