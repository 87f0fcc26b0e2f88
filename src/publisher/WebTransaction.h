#pragma once

#include "publisher/UploadOutcome.h"

class UploadRun;

/// A transaction of the web connection that several phases of a run share: the tables written while it
/// is open join it (WebTableWriter), so they reach the web together or not at all. Rolled back when it
/// is left without commit (the run ended, or a phase ended it).
class WebTransaction {
public:
    explicit WebTransaction(UploadRun& run) : m_run(run) {}
    ~WebTransaction();
    WebTransaction(const WebTransaction&) = delete;
    WebTransaction& operator=(const WebTransaction&) = delete;

    /// Starts it. Skipped when it could not be started and the operator went on: the tables then go
    /// each as a transaction of their own.
    StepResult begin();
    /// Commits it. A failed commit shows its box and ends the run (Left): what it kept cannot be known.
    void commit();

private:
    UploadRun& m_run;
    bool m_open = false;
};
