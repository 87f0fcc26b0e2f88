#pragma once

#include <QString>
#include <QStringList>
#include <vector>

/// How an upload run ended; what EnviarCatalogoWeb tells its caller.
enum class UploadOutcome {
    Finished,       ///< every step ran; the rows reached the web (except steps the operator chose to skip)
    Left,           ///< an error was answered with leave, the web link was lost, or a step ended the run
    Cancelled,      ///< the operator cancelled and confirmed
    NotConnected,   ///< the web connection was not open; nothing was sent
    AlreadyRunning, ///< a run was already in progress; this one was refused and did nothing
    /// The run did not finish (left, link lost or cancelled) after changing, or perhaps changing, tables that cannot
    /// undo changes (no transactions): those keep what reached them; UploadReport says what the others hold.
    PartlyPublished,
};

/// What a run changed in a web table whose engine cannot roll back (MyISAM, Aria, MEMORY...): it stays
/// on the web whatever becomes of the run.
struct LastingWebChange {
    QString table;
    QString engine;   ///< as the server names it; empty when it did not say
    long deleted = 0; ///< rows the run's deletes removed
    long stored = 0;  ///< rows the run inserted
    /// A delete whose answer was lost with the link: the server may have carried it out, its count unknown.
    bool maybeDeleted = false;
    /// Inserted rows whose answer was lost with the link: the server may have stored them.
    long maybeStored = 0;
};

/// What a run reports besides its outcome.
struct UploadReport {
    /// What the run changed for good in tables that cannot roll back, table by table.
    std::vector<LastingWebChange> lasting;
    /// Why the step that ended the run failed, as the operator was told; for a cancel that ended a step, that
    /// step; empty otherwise (finished, cancelled between rows, not connected). Never a password.
    QString reason;
    /// The shop's logo went to its upload, which works in the image folder's thumbnails ("thumbs3"): the
    /// publication's later uploads look for their images there too.
    bool logoHandedOver = false;
    /// The shop had a logo to send that did not reach the web, and the run went on without it: why, in the
    /// operator's words; empty when it went or there was none.
    QString logoNotSent;
    /// The catalogue's lines sent without their sale price (its read failed and the operator went on): their
    /// discount is 0.
    long linesWithoutPrice = 0;
    /// The run ended through the operator's "Cancelar" (reason, when set, names the step it ended).
    bool cancelled = false;
    /// Web tables (of those that roll back) whose transaction the run committed with their new rows, in order: they
    /// hold what the run sent them, whatever became of the run after.
    QStringList committed;
    /// Web tables (of those that roll back) whose previous rows the run deleted for good with none of its own reaching
    /// them: a delete committed alone, or a table whose every new row the operator left out.
    QStringList cleared;
    /// The tables of the transaction the run had open when it stopped, in the order first changed: they keep what
    /// they held before it (their previous rows, or for a table also in cleared, none), unless commitUnknown.
    QStringList underWay;
    /// The link was lost at the COMMIT of the transaction under way: its answer went with it, and the tables of
    /// underWay hold either their previous rows or the new ones.
    bool commitUnknown = false;
};

/// A failed step the operator answered: it ran, or it was skipped ("go on with the next step").
enum class StepResult { Done, Skipped };

/// Ends a run at once, from any depth of a phase: the run's entry catches it and returns the outcome.
/// Open web transactions are rolled back and ERP rows released on the way out.
struct UploadRunEnded {
    explicit UploadRunEnded(UploadOutcome o, QString why = QString()) : outcome(o), reason(std::move(why)) {}
    UploadOutcome outcome;
    QString reason; ///< the failed step's error, or the step a cancel ended, when one ended the run
};
