#include "WebTableWriter.h"

#include "UploadRun.h"
#include "VRLMySQLConexion.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RuntimeError.h"

#include <exception>

namespace {
/// The table an INSERT writes to: the word after "INSERT INTO".
QString tableOf(const QString& insertHead) {
    const QStringList words = insertHead.simplified().split(u' ');
    return words.size() > 2 ? words[2].section(u'(', 0, 0) : QString();
}
} // namespace

WebTableWriter::WebTableWriter(UploadRun& run, const QString& insertHead)
    : m_run(run), m_table(tableOf(insertHead)), m_head(insertHead), m_rowByRow(!webTableKind(m_table).transactional) {
    m_run.setActiveWriter(this);
}

WebTableWriter::~WebTableWriter() {
    rollback();
    m_run.setActiveWriter(nullptr);
}

StepResult WebTableWriter::begin(const QStringList& deletes) {
    // Inside a transaction of the run (WebTransaction) the table joins it behind a savepoint, so the
    // table alone can still be undone.
    m_joined = gCnnMySQL().inTransaction();
    m_mark = m_run.transactionMark();
    m_wasUnderWay = m_joined && m_run.tablesUnderWay().contains(m_table, Qt::CaseInsensitive);
    const StepResult started = m_joined
                                   ? m_run.execute(QStringLiteral("SAVEPOINT ") + QLatin1String(Savepoint), m_table)
                                   : m_run.webStep([&] { gCnnMySQL().beginTrans(); }, m_table);
    if (started == StepResult::Skipped)
        return StepResult::Skipped;
    if (!m_joined)
        m_run.transactionStarted();
    m_open = true;
    if (!m_rowByRow)
        m_run.tableChanged(m_table, UploadRun::Change::Delete);
    for (const QString& statement : deletes)
        if (m_run.change(UploadRun::Change::Delete, m_table, statement, m_table) == StepResult::Skipped) {
            rollback();
            return StepResult::Skipped;
        }
    return StepResult::Done;
}

void WebTableWriter::add(const QString& values, const QString& rowName) {
    if (m_rowByRow) {
        // A multi-row INSERT that such a table refuses half-way keeps the rows before the refused one:
        // sent again they would be there twice. One row per statement keeps each row's fate its own.
        if (m_run.change(UploadRun::Change::Insert, m_table, m_head + values, rowName) == StepResult::Skipped) {
            rowSkipped();
        } else {
            ++m_sent;
        }
        return;
    }
    Batch& b = m_batch;
    if (b.isEmpty()) {
        b.text.reserve(BatchChars + m_head.size() + values.size() + 1);
        b.text = m_head;
    } else {
        b.text += u',';
    }
    b.rows.emplace_back(b.text.size(), values.size());
    b.text += values;
    b.names << rowName;
    if (static_cast<int>(b.rows.size()) >= BatchRows || b.text.size() >= BatchChars)
        flush();
}

QString WebTableWriter::row(const Batch& batch, size_t i) const {
    return m_head + batch.text.mid(batch.rows[i].first, batch.rows[i].second);
}

void WebTableWriter::flush() {
    if (m_batch.isEmpty())
        return;
    settle();
    m_sending = std::move(m_batch);
    m_batch = Batch();
    // The server inserts this batch while the run reads and writes the next one. Nothing else uses the
    // web connection until settle() has waited for it.
    Connection* connection = &gCnnMySQL();
    m_inFlight = std::async(std::launch::async, [connection, text = m_sending.text] { connection->execute(text); });
}

void WebTableWriter::settle() {
    if (!m_inFlight.valid())
        return;
    const Batch sent = std::move(m_sending);
    m_sending = Batch();
    std::future<void> inFlight = std::move(m_inFlight);
    std::exception_ptr failure;
    for (bool first = true;; first = false) {
        try {
            if (first)
                inFlight.get();
            else
                gCnnMySQL().execute(sent.text);
            m_run.keepSent(sent.text);
            m_sent += static_cast<long>(sent.rows.size());
            return;
        } catch (const RuntimeError& e) {
            // The statement failed as a whole (the table rolls back, so none of its rows stayed). After a
            // deadlock the transaction is sent again and the batch with it; otherwise the rows go again one by
            // one below, so that a refused row can be answered alone.
            failure = std::current_exception();
            if (UploadRun::webDeadlock() && m_run.restartTransaction(e.info(), m_table))
                continue;
        }
        break;
    }
    if (UploadRun::webLinkLost()) {
        // A dropped or timed-out link has taken the transaction with it: the run's error handling shows it
        // once and ends the run, with nothing sent again.
        m_run.webStep([&] { std::rethrow_exception(failure); }, m_table);
        return;
    }
    for (size_t i = 0; i < sent.rows.size(); ++i) {
        if (m_run.execute(row(sent, i), sent.names[static_cast<qsizetype>(i)]) == StepResult::Skipped) {
            rowSkipped();
        } else {
            ++m_sent;
        }
    }
}

void WebTableWriter::wait() noexcept {
    if (!m_inFlight.valid())
        return;
    try {
        m_inFlight.get();
    } catch (...) {
        // What failed there is dropped with the transaction.
    }
    m_sending = Batch();
}

void WebTableWriter::rowSkipped() {
    ++m_skipped;
    if (onRowSkipped)
        onRowSkipped();
}

void WebTableWriter::commit() {
    flush();
    settle();
    m_open = false;
    // Its deletes go through, and nothing of its own takes their place.
    if (m_sent == 0 && m_skipped > 0 && !m_rowByRow)
        m_run.noRowArrived(m_table);
    if (m_joined)
        return; // the run's transaction commits it
    m_run.commitTransaction([] { gCnnMySQL().commitTrans(); });
    m_run.transactionEnded();
}

void WebTableWriter::rollback() noexcept {
    wait();
    if (!m_open)
        return;
    m_open = false;
    m_batch = Batch();
    if (m_joined) {
        m_run.rollbackTransactionTo(m_mark);
        if (!m_wasUnderWay && !m_rowByRow)
            m_run.tableRolledBack(m_table);
    } else {
        m_run.transactionEnded();
    }
    try {
        if (m_joined)
            gCnnMySQL().execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + QLatin1String(Savepoint));
        else if (gCnnMySQL().inTransaction())
            gCnnMySQL().rollbackTrans();
    } catch (...) {
        // A dropped link has ended the transaction on the server already.
    }
}
