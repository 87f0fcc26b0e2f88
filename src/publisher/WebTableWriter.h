#pragma once

#include "publisher/UploadOutcome.h"

#include <QString>
#include <QStringList>
#include <functional>

class UploadRun;

/// Replaces rows of one web table as one transaction: its delete statements and its inserts either all
/// reach the web database or none do, so a run that stops half-way leaves the table as it was.
///
/// Rows are sent in batches (one multi-row INSERT each). A batch the server rejects is sent again row
/// by row inside the same transaction, so the error box concerns one row and its answers keep their
/// meaning per row: Retry sends that row again, Ignore leaves it out, any other answer ends the run.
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
    /// Sends what is queued and commits. A failed commit shows its box and ends the run (Left): the
    /// transaction is over and what it kept cannot be known.
    void commit();
    /// Drops whatever the transaction sent. Never raises.
    void rollback() noexcept;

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

    UploadRun& m_run;
    QString m_head;
    QStringList m_values;
    QStringList m_names;
    qsizetype m_chars = 0;
    bool m_open = false;
    long m_sent = 0;
};
