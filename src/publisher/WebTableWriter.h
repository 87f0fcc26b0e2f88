#pragma once

#include "publisher/UploadOutcome.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <future>

class UploadRun;

/// Replaces rows of one web table as one transaction: its delete statements and its inserts either all
/// reach the web database or none do, so a run that stops half-way leaves the table as it was. When the
/// run holds a transaction of its own (WebTransaction), the table joins it: it is undone alone through a
/// savepoint, and reaches the web when the run's transaction commits.
///
/// Rows are sent in batches (one multi-row INSERT each). A batch the server rejects is sent again row
/// by row inside the same transaction, so the error box concerns one row and its answers keep their
/// meaning per row: Retry sends that row again, Ignore leaves it out, any other answer ends the run. A
/// batch lost with the link is not sent again: the run ends after one box.
///
/// A deadlock that rolls the transaction back sends it again whole (UploadRun::restartTransaction): every
/// statement the table sent is kept with the run until the transaction ends.
///
/// A table whose engine cannot roll back (MyISAM and the like, as the connection learnt) gets one row
/// per statement instead, and what its deletes and inserts changed is recorded with the run as lasting
/// (UploadRun::lastingChanges): a rollback leaves it on the web.
///
/// While the server inserts one batch the run builds the next: the batch is sent from a worker thread,
/// and every other use of the web connection (the next batch, a single row, the commit, the rollback)
/// waits for it first. Errors are looked at, and boxes shown, on the caller's thread only.
class WebTableWriter {
public:
    /// `insertHead`: the INSERT statement up to its values ("INSERT INTO rubros (idrubro,descripcion) values").
    WebTableWriter(UploadRun& run, const QString& insertHead);
    /// Rolls back a transaction that was not committed.
    ~WebTableWriter();
    WebTableWriter(const WebTableWriter&) = delete;
    WebTableWriter& operator=(const WebTableWriter&) = delete;

    /// Starts the transaction and runs the delete statements in it. Skipped when one failed and the
    /// operator went on: the transaction is rolled back and nothing more may be sent.
    StepResult begin(const QStringList& deletes);
    /// Queues one row, its values written as "(v1,v2,...)"; a full batch is sent. `rowName` names the
    /// row in an error box and the log.
    void add(const QString& values, const QString& rowName);
    /// Sends what is queued and commits (inside the run's transaction: leaves it to that one). A failed commit shows
    /// its box and ends the run (Left): the transaction is over and what it kept cannot be known.
    void commit();
    /// Drops whatever the transaction sent. Never raises.
    void rollback() noexcept;
    /// Waits for the batch in flight; when the server rejected it, sends its rows one by one. Every
    /// other statement on the web connection comes after this (the run calls it before each one).
    void settle();

    /// Called for each row the operator chose to leave out.
    std::function<void()> onRowSkipped;
    /// Rows sent so far (committed or not).
    long rowsSent() const { return m_sent; }

    /// Largest batch, in rows and in characters of statement text (well under the 1 MB packet limit
    /// of older MySQL servers).
    static constexpr int BatchRows = 1000;
    static constexpr int BatchChars = 256 * 1024;

private:
    void flush();
    /// Waits for the batch in flight and forgets it (the transaction is being dropped).
    void wait() noexcept;
    /// A row the operator chose to leave out.
    void rowSkipped();

    UploadRun& m_run;
    /// One batch: the statement text built so far, and where each row's values stand in it.
    struct Batch {
        QString text;
        std::vector<std::pair<qsizetype, qsizetype>> rows; ///< start and length of each row's values
        QStringList names;
        bool isEmpty() const { return rows.empty(); }
    };
    QString row(const Batch& batch, size_t i) const;

    QString m_table;
    QString m_head;
    bool m_rowByRow; ///< the table cannot roll back: no batches
    Batch m_batch;
    Batch m_sending;
    std::future<void> m_inFlight;
    bool m_open = false;
    bool m_joined = false; ///< inside the run's transaction, behind the savepoint
    qsizetype m_mark = 0;  ///< the run's kept statements before the savepoint
    long m_sent = 0;
    long m_skipped = 0;         ///< rows the operator left out
    bool m_wasUnderWay = false; ///< joined: the run's transaction had changed the table before the savepoint
    static constexpr const char* Savepoint = "em_tavelin_tabla";
};
