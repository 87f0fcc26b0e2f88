#pragma once

#include "platform/recordset/TransactionScope.h"
#include "publisher/UploadOutcome.h"

#include <QString>
#include <optional>

class UploadRun;

/// A transaction of the web connection that several phases of a run share: the tables written while it
/// is open join it (WebTableWriter), so they reach the web together or not at all. Rolled back when it
/// is left without commit (the run ended, or a phase ended it).
class WebTransaction {
public:
    /// `what` names it in an error box and the log (the table it is opened for).
    WebTransaction(UploadRun& run, QString what) : m_run(run), m_what(std::move(what)) {}
    /// Rolls back when it was not committed.
    ~WebTransaction();
    WebTransaction(const WebTransaction&) = delete;
    WebTransaction& operator=(const WebTransaction&) = delete;

    /// Starts it. Skipped when it could not be started and the operator went on: the tables then go
    /// each as a transaction of their own.
    StepResult begin();
    /// Commits it (see UploadRun::commitTransaction).
    void commit();

private:
    UploadRun& m_run;
    QString m_what;
    std::optional<TransactionScope> m_scope;
};
