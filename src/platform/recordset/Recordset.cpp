/*
 * Implements a recordset over rows held in a shared RecordsetData: open runs a statement through a
 * Connection and adopts the resulting data, navigation moves a position index past rows flagged
 * deleted, and edits mark rows unwritten before handing them to writePendingRows. Position -1
 * means BOF and rows.size() means EOF. Writes go out immediately unless the lock type is batch
 * optimistic, in which case they wait for updateBatch. Most navigation and batch calls commit a
 * pending edit through update first, so an edit left open is saved rather than lost.
 */
#include "Recordset.h"

#include "platform/recordset/Connection.h"
#include "platform/recordset/ConnectionCore.h"
#include "platform/recordset/RecordsetData.h"
#include "platform/recordset/RecordsetWriter.h"
#include "platform/recordset/SqlNames.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <QRegularExpression>

namespace {
const QString Source = QStringLiteral("ADODB.Recordset");

[[noreturn]] void fail(int32_t number, const QString& text) {
    throw RuntimeError(number, text, Source);
}
[[noreturn]] void fail(int32_t number) {
    fail(number, adoerr::message(number));
}

[[noreturn]] void closedError() {
    fail(adoerr::ObjectClosed);
}

[[noreturn]] void noCurrentRecord() {
    fail(adoerr::NoCurrentRecord);
}

[[noreturn]] void notUpdatable() {
    fail(adoerr::NotUpdatable);
}

} // namespace

// Lookups go from cheapest to loosest: exact spelling, then the name cache, then a
// case-insensitive match, then a match on the trimmed name through vb::equals.
int RecordsetData::indexOf(const QString& name) const {
    // The name as the column is spelt is the common case, and comparing it costs less than any lookup.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.size() == name.size() && columns[i].name == name)
            return static_cast<int>(i);
    // The cache holds misses as -1 as well as hits, so a repeated unknown name is answered here
    // without another scan.
    if (const auto known = indexByName.constFind(name); known != indexByName.cend())
        return *known;
    int found = -1;
    for (size_t i = 0; i < columns.size() && found < 0; ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            found = static_cast<int>(i);
    const QString wanted = vb::trim(name);
    for (size_t i = 0; i < columns.size() && found < 0; ++i)
        if (vb::equals(columns[i].name, wanted))
            found = static_cast<int>(i);
    // Every name that gets past the exact scan is cached, including ones that matched nothing.
    indexByName.insert(name, found);
    return found;
}

// Has no bounds check, so callers must first make sure the position is on a row (update checks
// atRow before calling it).
RowState& RecordsetData::current() {
    return rows[static_cast<size_t>(position)];
}
const RowState& RecordsetData::current() const {
    return rows[static_cast<size_t>(position)];
}

Recordset::Recordset() : m_data(std::make_shared<RecordsetData>()) {}
Recordset::~Recordset() = default;
// The moved-from object gets fresh empty data, so later calls on it see a closed recordset instead
// of a null pointer.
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

// Fails if this recordset is already open or the connection is closed.
void Recordset::open(const QString& source, Connection& connection, int cursorType, int lockType, long options) {
    if (m_data->open)
        fail(adoerr::ObjectOpen);
    std::shared_ptr<ConnectionCore> core = connection.core();
    if (!core->isOpen())
        fail(adoerr::InvalidConnection);
    // An options value of -1 never counts as a table by the bit test. For -1 or CmdUnknown the
    // source decides, so a bare name such as Customers becomes SELECT * FROM Customers.
    bool isTable = (options & ado::CmdTable) == ado::CmdTable && options != -1;
    if (options == -1 || options == ado::CmdUnknown)
        isTable = sqlnames::isBareName(source);
    QString statement = isTable ? QStringLiteral("SELECT * FROM ") + source : source;

    // Lock types above read-only need the connection's writable execution path.
    const bool writes = lockType > ado::LockReadOnly;
    Recordset result =
        writes ? connection.executeForWriting(statement) : connection.execute(statement, nullptr, ado::CmdText);
    auto data = result.m_data;
    if (!data->open)
        return; // a statement without rows leaves the recordset closed, as ADO does

    // The result's data is new, so cursor settings and the connection core are copied onto it
    // before it replaces this recordset's data.
    data->cursorType = cursorType;
    // Lock types below read-only are raised to read-only.
    data->lockType = lockType < ado::LockReadOnly ? ado::LockReadOnly : lockType;
    data->cursorLocation = m_data->cursorLocation;
    data->source = source;
    data->connection = core;
    if (isTable) {
        data->baseTable = vb::trim(source);
    } else {
        // If every column that reports a base table names the same one, ignoring case, that table
        // is used. Columns from Orders and orders give Orders, while one more from Customers falls
        // back to parsing the statement.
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
        data->baseTable = (same && !common.isEmpty()) ? common : sqlnames::tableOfStatement(statement);
    }
    m_data = data;
}

// Refuses to close while an edit or add is pending.
void Recordset::close() {
    requireOpen();
    if (m_data->editMode != ado::EditNone)
        fail(adoerr::IllegalOperation);
    // Handles taken from this recordset keep the old data; the recordset itself starts afresh.
    int location = m_data->cursorLocation;
    // Flagging the old data closed makes handles that still share it report a closed object.
    m_data->open = false;
    m_data = std::make_shared<RecordsetData>();
    // Only the cursor location survives a close.
    m_data->cursorLocation = location;
}

int Recordset::state() const {
    return m_data->open ? ado::StateOpen : ado::StateClosed;
}

namespace {
// Correct only while deletedRows equals the number of rows flagged deleted, which remove and
// cancelBatch keep in step.
long liveCount(const RecordsetData& d) {
    return static_cast<long>(d.rows.size()) - d.deletedRows;
}
} // namespace

bool Recordset::bof() const {
    requireOpen();
    // With no live rows, BOF and EOF are both true.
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
    // When every row is deleted, the position lands on EOF, not BOF.
    d.position = p >= 0 ? p : static_cast<long>(d.rows.size());
}

// Raises an error at EOF before any pending edit is committed. The new position may be
// rows.size(), which is EOF.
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
    // Can reach -1, which is BOF.
    d.position = p;
}

// A count of zero returns before any check, so it succeeds even with no live rows.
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
    // Each step skips deleted rows. With rows [A, deleted B, C] at A, move(1) passes B and stops
    // on C. Leaving either end stops the walk early.
    for (long left = rows > 0 ? rows : -rows; left > 0; --left) {
        p += step;
        while (p >= 0 && p < n && d.rows[p].deleted)
            p += step;
        if (p < 0 || p >= n)
            break;
    }
    // Ends at -1 (BOF) or rows.size() (EOF) when the walk runs off an end.
    d.position = p < 0 ? -1 : (p > n ? n : p);
}

long Recordset::recordCount() const {
    requireOpen();
    return liveCount(*m_data);
}

// Returns -1 with no live rows, -2 at BOF and -3 at EOF.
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
    // Counts the live rows up to and including the current one: with [A, deleted, C] on C this
    // gives 2.
    long n = 0;
    for (long i = 0; i <= d.position; ++i)
        if (!d.rows[i].deleted)
            ++n;
    return n;
}

// The position is 1-based among live rows. It is checked before a pending edit is committed, so a
// bad value leaves the edit open.
void Recordset::setAbsolutePosition(long position) {
    requireOpen();
    if (position < 1 || position > liveCount(*m_data))
        fail(adoerr::InvalidArgument);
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

// Returns the values column by column, so out[c] holds column c for every row taken. A negative
// count takes every remaining row.
std::vector<std::vector<Variant>> Recordset::getRows(long rows) {
    requireOpen();
    if (m_data->editMode != ado::EditNone)
        update();
    auto& d = *m_data;
    std::vector<std::vector<Variant>> out(d.columns.size());
    // At EOF with live rows this is an error, but with no live rows the empty columns are
    // returned.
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
                // Empty values are handed out as null.
                out[c].push_back(v.isEmpty() ? Variant::null() : v);
            }
            ++taken;
        }
        ++d.position;
    }
    // Leaves the position on the next live row or at EOF.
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
    // The single backup value is the position before the add, so cancelUpdate can return to it.
    d.editBackup.assign(1, Variant(static_cast<long long>(d.position)));
    d.rows.push_back(std::move(row));
    d.position = static_cast<long>(d.rows.size()) - 1;
    d.editMode = ado::EditAdd;
}

// The read-only check comes before the edit-mode check, so a read-only recordset fails even with
// nothing pending.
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
    // A row that was edited but left unchanged keeps its written flag and is not sent again.
    if (d.editMode == ado::EditAdd || row.modified)
        row.written = false;
    d.editMode = ado::EditNone;
    d.editBackup.clear();
    if (d.lockType != ado::LockBatchOptimistic)
        writePending(false);
}

// During an add, the appended row is erased and the position goes back to the saved one, limited
// to EOF. During an edit, the backed-up values are restored.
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
        // The modified flag is cleared only if the row was already written before this edit.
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
    // A row still being added is discarded instead of being flagged deleted.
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

// Writes every pending row, whatever the lock mode.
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
    // Rows already written stay as they are. Unwritten rows that were added and never stored are
    // dropped. Every other row goes back to its original values and is undeleted.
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
    // Recounted because written rows kept from earlier may still be flagged deleted.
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
// Writing needs the connection core that open attaches. Without one the recordset reports itself
// not updatable.
void Recordset::writePending(bool all) {
    if (!m_data->connection)
        notUpdatable();
    writePendingRows(*m_data, all);
}
