#pragma once

/// How an upload run ended; what EnviarCatalogoWeb tells its caller.
enum class UploadOutcome {
    Finished,       ///< every step ran; the rows reached the web (except steps the operator chose to skip)
    Left,           ///< an error was answered with leave, the web link was lost, or a step ended the run
    Cancelled,      ///< the operator cancelled and confirmed
    NotConnected,   ///< the web connection was not open; nothing was sent
    AlreadyRunning, ///< a run was already in progress; this one was refused and did nothing
};

/// A failed step the operator answered: it ran, or it was skipped ("go on with the next step").
enum class StepResult { Done, Skipped };

/// Ends a run at once, from any depth of a phase: the run's entry catches it and returns the outcome.
/// Open web transactions are rolled back and ERP rows released on the way out.
struct UploadRunEnded {
    UploadOutcome outcome;
};
