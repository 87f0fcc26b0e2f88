#pragma once

#include "platform/recordset/TransactionScope.h"
#include "publisher/UploadOutcome.h"

#include <functional>
#include <optional>

class UploadRun;

/// A transaction of the web connection that several phases of a run share: the tables written while it
/// is open join it (WebTableWriter), so they reach the web together or not at all. Rolled back when it
/// is left without commit (the run ended, or a phase ended it).
class WebTransaction {
public:
    explicit WebTransaction(UploadRun& run) : m_run(run) {}
    /// Rolls back when it was not committed.
    ~WebTransaction();
    WebTransaction(const WebTransaction&) = delete;
    WebTransaction& operator=(const WebTransaction&) = delete;

    /// Starts it. Skipped when it could not be started and the operator went on: the tables then go
    /// each as a transaction of their own.
    StepResult begin();
    /// Commits it (see commitWebTransaction).
    void commit();

private:
    UploadRun& m_run;
    std::optional<TransactionScope> m_scope;
};

/// Commits a transaction of the web connection. A commit that fails ends the run (endUploadRun: a box with
/// only OK that says the publication stops; outcome Left): the transaction has ended either way and what it
/// kept cannot be known, so nothing is left to retry or skip.
void commitWebTransaction(const std::function<void()>& commit);
