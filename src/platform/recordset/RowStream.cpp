/*
 * RowStream reads a query's rows one at a time from a RowSource that the backend opens, and keeps
 * only the current row. While open, its shared state is listed in the connection core's streams.
 * Before the connection serves another statement, makeRoom has each listed stream read its
 * remaining rows into memory and leave the list, unless the engine can read beside other
 * statements. A fetch failure met then is kept and raised only after the buffered rows are used
 * up. dropStreams drops every source, so the next call to next() closes the stream and raises.
 */
#include "RowStream.h"

#include "platform/recordset/Connection.h"
#include "platform/recordset/ConnectionCore.h"
#include "platform/recordset/Fields.h"
#include "platform/recordset/TextChecks.h"
#include "platform/util/RuntimeError.h"

#include <algorithm>
#include <optional>

/// What an open RowStream shares with its connection's core.
struct RowStreamState {
    std::shared_ptr<ConnectionCore> core;
    std::unique_ptr<RowSource> source;
    std::vector<ColumnInfo> columns;
    std::vector<Variant> row;
    long position = 0;
    bool open = false;
    /// A failure met while the rest was read into memory: raised once the rows read before it are used up.
    std::optional<DbFailure> failure;

    /// Reads the rows not yet read into memory, so that the connection can answer another statement.
    void takeRest() noexcept {
        if (!source || !core || !core->backend || core->backend->readsBesideOtherStatements())
            return;
        std::vector<std::vector<Variant>> rest;
        try {
            std::vector<Variant> r;
            while (source->fetch(r))
                rest.push_back(std::move(r));
        } catch (const DbFailure& f) {
            failure = f;
        }
        // The in-memory source gives the buffered rows in order, so next() carries on from where
        // the live source stopped.
        source = std::make_unique<RowsInMemory>(columns, std::move(rest));
        // Its rows no longer need the connection.
        detach();
    }
    void detach() noexcept {
        if (!core)
            return;
        auto& list = core->streams;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
};

void ConnectionCore::makeRoom() noexcept {
    // A stream that has read the rest into memory leaves the list: the loop walks a copy.
    for (RowStreamState* s : std::vector<RowStreamState*>(streams))
        s->takeRest();
}

void ConnectionCore::dropStreams() noexcept {
    // Streams stay listed until they close; a missing source is what next() reads as a closed
    // connection.
    for (RowStreamState* s : streams)
        s->source.reset();
}

RowStream::RowStream() : m_state(std::make_shared<RowStreamState>()) {}

RowStream::~RowStream() {
    close();
}

void RowStream::open(const QString& text, Connection& connection) {
    RowStreamState& s = *m_state;
    std::shared_ptr<ConnectionCore> core = connection.core();
    core->errors.clear();
    if (s.open)
        core->raise(adoerr::ObjectOpen);
    core->requireOpen();
    if (const QString bad = unsafeCharacter(text); !bad.isEmpty())
        core->raise(adoerr::CommandText, QStringLiteral("The statement text holds %1.").arg(bad));
    std::unique_ptr<RowSource> source;
    try {
        source = core->backend->openRows(text);
    } catch (const DbFailure& f) {
        core->raise(f);
    }
    // State changes only after openRows succeeds, so a failed open leaves the stream closed and
    // unregistered.
    s.core = std::move(core);
    s.columns = source->columns();
    s.source = std::move(source);
    s.row.clear();
    s.position = 0;
    s.failure.reset();
    s.open = true;
    s.core->streams.push_back(&s);
}

void RowStream::close() noexcept {
    RowStreamState& s = *m_state;
    s.detach();
    s.source.reset();
    s.core.reset();
    s.row.clear();
    s.failure.reset();
    s.open = false;
}

bool RowStream::isOpen() const {
    return m_state->open;
}

int RowStream::columnCount() const {
    return static_cast<int>(m_state->columns.size());
}

QString RowStream::columnName(int column) const {
    return m_state->columns.at(static_cast<size_t>(column)).name;
}

int RowStream::column(const QString& name) const {
    const std::vector<ColumnInfo>& columns = m_state->columns;
    // Linear search; when two columns share a name, the first one wins.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    throwFieldNotFound(name);
}

bool RowStream::next() {
    RowStreamState& s = *m_state;
    if (!s.open)
        return false;
    // Kept because close() resets s.core, which raise still needs.
    std::shared_ptr<ConnectionCore> core = s.core;
    if (!s.source) {
        // The connection closed under the stream.
        close();
        core->raise(adoerr::ObjectClosed);
    }
    bool got = false;
    try {
        got = s.source->fetch(s.row);
    } catch (const DbFailure& f) {
        close();
        core->raise(f);
    }
    if (!got) {
        // Taken out before close() resets it, so a failure from the buffered read is raised after
        // the stream is already closed.
        std::optional<DbFailure> failure = std::move(s.failure);
        close();
        if (failure)
            core->raise(*failure);
        return false;
    }
    // Counts rows fetched, so it is 1 after the first successful next().
    ++s.position;
    return true;
}

const Variant& RowStream::value(int column) const {
    return m_state->row.at(static_cast<size_t>(column));
}

long RowStream::position() const {
    return m_state->position;
}
