#pragma once

#include "platform/util/RuntimeError.h"
#include "publisher/ErpRows.h"
#include "publisher/UploadOutcome.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class BusyBanner;
class Errors;
class RowStream;
class UploadWindow;
class WebTableWriter;

/// Why the web database did not take a statement, in the operator's words, from its connection's errors; empty
/// when they say nothing a person could act on.
QString webStatementFailureCause(const Errors& errors);

/// Ends the run after a failure it cannot go on from (the web database dropped what the run sent in its open
/// transaction, or the ERP's rows stopped half-way): Retry and Ignore could keep no promise, so the box offers
/// only OK, tells `text` and says that the publication stops. Throws UploadRunEnded (outcome Left, reason
/// `text`).
[[noreturn]] void endUploadRun(const QString& text, const ErrorInfo& failure, const QString& subject);

/// One call of the catalogue upload: its arguments, the state its phases share, and the services every
/// phase uses to read the ERP, write the web database, show progress and ask about cancelling.
///
/// Errors: a failing step shows the error box in the operator's terms (reportFailure: a failure of the web
/// database in plain words, the driver's own text in the error log); Retry runs the step again, Ignore
/// skips it (StepResult::Skipped, with a line in the error log), any other answer ends the run
/// (UploadRunEnded, outcome Left). A step that fails once the operator has pressed "Cancelar"
/// (WorkGuard::stopRequested: the cancel ended the wait it was in) asks nothing: the run ends as
/// cancelled (outcome Cancelled, the step named in its reason). A lost web link ends the run: the web database
/// has already dropped the open transaction, so neither Retry nor Ignore could keep what the table's rows mean,
/// and its box offers only OK and says that the publication stops.
///
/// A deadlock is no lost link: the server rolled back the whole open transaction to break it, and the
/// run keeps every statement that transaction took, so it sends them all again and then the one that
/// failed, without a box (a line in the error log), up to DeadlockRestarts times per transaction. Only
/// when that does not get through does the deadlock end the run as a lost link does. Sending the failed
/// statement alone would commit the tables without what came before it.
class UploadRun {
public:
    UploadRun(const QString& catalogue, UploadWindow* window, const QString& mode, int labelIndex, QString& priceList,
              BusyBanner& banner);
    UploadRun(const UploadRun&) = delete;
    UploadRun& operator=(const UploadRun&) = delete;

    // ---- the call's arguments ---------------------------------------------------------------------
    /// The catalogue number as given (blank: no catalogue).
    const QString& catalogue() const { return m_catalogue; }
    /// The calling window, or nullptr.
    UploadWindow* window() const { return m_window; }
    const QString& mode() const { return m_mode; }
    /// The mode text is not empty: the phases report on LblInfo(labelIndex) where they would otherwise
    /// use the banner.
    bool reportsOnLabel() const { return !m_mode.isEmpty(); }
    int labelIndex() const { return m_labelIndex; }
    /// The price list to publish (may be blank); a full run fills it and the caller sees the value.
    QString& priceList() { return m_priceList; }

    // ---- state the phases share -------------------------------------------------------------------
    /// The catalogue's articles (codes as V_MV_INSERT holds them, each once); empty unless a catalogue run
    /// without the web store's row found some. The articulos phase then sends only these.
    QStringList catalogueArticles;
    /// Categories of the articles the articulos phase read (codes as the ERP holds them, each once).
    /// In a catalogue run the rubros phase then sends only these.
    QStringList categories;
    /// The ERP holds the web store's row (webStoreRowStatement finds it).
    bool storeRow = false;
    /// The shop's account code (FTP_CODIGOCTA, trimmed), read by the shop account's phase of a catalogue
    /// run for the catalogue's lines.
    QString accountCode;
    /// Sale prices are published with their taxes (PreciosFinales "SI"): the catalogue's discounts are
    /// taken from the price plus taxes.
    bool finalPrices = false;
    /// The shop logo's dated file name as the account row names it; empty when there is no logo.
    QString logoName;
    /// The catalogue's lines sent without their sale price (its read failed and the operator went on): their
    /// discount is 0.
    long linesWithoutPrice = 0;

    // ---- steps ------------------------------------------------------------------------------------
    /// What the box of a failed read of the ERP says in the operator's words, made only when a read fails.
    struct ReadFailure {
        /// Which value of which line could not be read: the box's sentence, and the reason the run ends with
        /// when the operator leaves it there.
        std::function<QString()> what;
        /// What "Omitir" does: said in the box only.
        QString onIgnore;
    };
    /// Runs one step with the run's error handling (see the class comment). `what` names the step in
    /// the error box (a table and row) and in the log. `told`, when given, is what the box says of a failed
    /// read of the ERP; the driver's own text then goes to the error log only.
    StepResult step(const std::function<void()>& fn, const QString& what = QString(), const ReadFailure& told = {});
    /// As step, for work on the web connection: a lost link ends the run.
    StepResult webStep(const std::function<void()>& fn, const QString& what = QString());
    /// Runs one statement on the web connection as a web step, kept with the open transaction once the
    /// server took it (keepSent). `affected`, when given, receives the rows it changed (-1 when the
    /// server did not say).
    StepResult execute(const QString& statement, const QString& what = QString(), long* affected = nullptr);
    /// What a statement on a web table does to its rows.
    enum class Change { Delete, Insert };
    /// Runs a delete or insert on the web table `table` as a web step. When the table cannot roll back
    /// (webTableKind), the rows it changed are recorded as lasting changes; so is the statement whose answer was lost
    /// with the link, as one the server may have carried out (its box says so, and the run ends).
    StepResult change(Change kind, const QString& table, const QString& statement, const QString& what = QString());
    /// Records rows of `table` deleted and stored for good (nothing is recorded for zero and zero).
    void recordLasting(const QString& table, long deleted, long stored);
    /// What the run changed for good in tables that cannot roll back, table by table in the order first
    /// changed.
    const std::vector<LastingWebChange>& lastingChanges() const { return m_lasting; }
    /// The last web statement failed because the web database no longer holds the run's transaction:
    /// the link dropped or timed out, or the server rolled the transaction back (deadlock).
    static bool webLinkLost();
    /// The last web statement failed because the server chose it to break a deadlock (MySQL 1213,
    /// SQLSTATE 40001): the whole open transaction was rolled back.
    static bool webDeadlock();

    // ---- the open web transaction, kept to be sent again ------------------------------------------
    /// A transaction of the web connection began: the statements it takes from now on are kept.
    void transactionStarted();
    /// The transaction ended (committed or rolled back): what was kept is dropped.
    void transactionEnded();
    /// Commits the open transaction of the web connection through `commit`; its tables then count as committed. A
    /// commit that fails ends the run (endUploadRun: a box with only OK that says the publication stops; outcome
    /// Left): the transaction has ended either way, so nothing is left to retry or skip. When the link was lost at
    /// it, the server may have carried it out or not (commitUnknown).
    void commitTransaction(const std::function<void()>& commit);
    /// `table` (one that rolls back) takes a change of the run: inside the open transaction it is under way until that
    /// commits; outside one, each statement committed on its own (a delete alone leaves the table cleared, an insert
    /// makes its rows arrive).
    void tableChanged(const QString& table, Change kind);
    /// The changes `table` took since it joined the open transaction went back to their savepoint: unless it was
    /// under way before, it is no longer.
    void tableRolledBack(const QString& table);
    /// Every new row of `table` in the open transaction was left out by the operator: when that commits, the table
    /// holds none of the run's rows (cleared), not its new ones.
    void noRowArrived(const QString& table);
    /// Tables whose transaction the run committed with their new rows, in order.
    const QStringList& committedTables() const { return m_committed; }
    /// Tables whose previous rows the run deleted for good with none of its own reaching them, in order.
    const QStringList& clearedTables() const { return m_cleared; }
    /// The tables of the transaction open last, in the order first changed (empty once it committed).
    const QStringList& tablesUnderWay() const { return m_underWay; }
    /// The link was lost at the COMMIT of the tables under way: the server may hold them committed or not.
    bool commitUnknown() const { return m_commitUnknown; }
    /// How many statements are kept, to forget those after them when a savepoint is rolled back.
    qsizetype transactionMark() const { return m_kept.size(); }
    void rollbackTransactionTo(qsizetype mark);
    /// Keeps a statement the server took inside the open transaction (on a table that rolls back).
    void keepSent(const QString& statement);
    /// After a statement failed with webDeadlock(): sends again every statement the rolled-back
    /// transaction had taken, so the failed one can follow. Returns false when it may not, and the run's
    /// error handling then ends the run: DeadlockRestarts were spent, or the transaction outgrew what is
    /// kept (KeptChars). A restart that the server refuses otherwise ends the run (UploadRunEnded, Left), its box
    /// saying so: part of the transaction would be in and part not.
    /// The caller holds no batch in flight.
    bool restartTransaction(const ErrorInfo& failure, const QString& what);
    /// How many times one transaction is started again after deadlocks before the run gives up.
    static constexpr int DeadlockRestarts = 3;
    /// Most statement text kept for one transaction (characters); a larger one is not started again.
    static constexpr qsizetype KeptChars = 32 * 1024 * 1024;
    /// Opens the ERP queries (the parts of one statement) through the database class and reads their
    /// rows. Skipped when one could not be opened and the operator went on: `rows` is then incomplete.
    StepResult openErp(const QStringList& queries, ErpRows& rows);
    /// The indexes of the named columns of `rows`, in order. Skipped when one is missing and the
    /// operator went on.
    StepResult columns(const ErpRows& rows, const QStringList& names, std::vector<int>& indexes);
    /// Opens an ERP query whose rows are read one at a time (RowStream), as one step with `first` (typically
    /// finding the columns and reading the first row): Retry opens it again, Ignore leaves it closed (Skipped).
    StepResult openErpStream(const QString& query, RowStream& rows, const std::function<void()>& first = {});
    /// The next row of an ERP stream whose rows are being sent on. A failure ends the run (endUploadRun: a box
    /// with only OK that says the publication stops; outcome Left): what was sent before it cannot be told from
    /// what was not, so neither reading again nor going on would leave the table as one publication.
    bool readOn(RowStream& rows, const QString& what);

    // ---- progress and cancelling ------------------------------------------------------------------
    /// LblInfo(labelIndex) := text, when the mode text is set and there is a window.
    void info(const QString& text);
    /// One or more banner lines; keeps the cancel flag the banner gives.
    void banner(const std::optional<QString>& line1, const std::optional<QString>& line2 = std::nullopt);
    /// The row's progress on the banner: prefix & position & " de " & count.
    void rowOnBanner(const QString& prefix, long position, long count);
    /// The row's progress: "Procesando p de n" on the label when the mode text is set, else on the banner.
    void row(const QString& bannerPrefix, long position, long count);
    /// When the operator pressed cancel: closes the banner and asks "Seguro de cancelar". Yes ends the run
    /// (outcome Cancelled); No clears the request and the run goes on where it was.
    void checkCancel();
    /// Lets the window repaint and its buttons work (once per row: not again when the banner has just
    /// done it).
    void letEventsRun();
    BusyBanner& busyBanner() { return m_banner; }
    /// The table writer whose batch may be in flight: web steps wait for it first (WebTableWriter
    /// registers itself).
    void setActiveWriter(WebTableWriter* writer) { m_writer = writer; }

    /// Where statements over a list of codes are cut: a value list never holds more codes than this.
    static constexpr int CodesPerStatement = 500;
    /// "<column> IN (...)" conditions for the codes, each holding at most CodesPerStatement of them;
    /// `literal` writes one code as an SQL literal.
    static QStringList inLists(const QString& column, const QStringList& codes,
                               const std::function<QString(const QString&)>& literal);
    /// The web delete statements for a table: all its rows when `codes` is empty, else the rows whose
    /// column holds one of the codes (trimmed), in statements of bounded size.
    static QStringList webDeletes(const QString& table, const QString& column, const QStringList& codes);
    /// ERP statements `head` & "(" & column IN (codes, as the ERP holds them) & ")" & `tail`, one per
    /// part of the list.
    static QStringList erpStatements(const QString& head, const QString& column, const QStringList& codes,
                                     const QString& tail = QString());

private:
    StepResult runStep(const std::function<void()>& fn, const QString& what, bool web, const ReadFailure& told = {});
    /// Records the change in flight on a table that cannot roll back as one the server may have carried out.
    void recordUncertain();
    /// What the run changed for good in `table`, a new entry when nothing was recorded for it yet.
    LastingWebChange& lastingOf(const QString& table);
    /// `table` committed: it holds the run's new rows, or (`cleared`) its previous rows went and none of the run's
    /// came.
    void committedAs(const QString& table, bool cleared);
    StepResult send(const QString& statement, const QString& what, long* affected, bool keep);

    QString m_catalogue;
    UploadWindow* m_window;
    QString m_mode;
    int m_labelIndex;
    QString& m_priceList;
    BusyBanner& m_banner;
    bool m_cancel = false;
    bool m_bannerLetEventsRun = false;
    WebTableWriter* m_writer = nullptr;
    std::vector<LastingWebChange> m_lasting;
    QStringList m_kept; ///< the open transaction's statements, in the order the server took them
    qsizetype m_keptChars = 0;
    bool m_keptWhole = true; ///< m_kept holds every statement of the transaction
    int m_restarts = 0;      ///< restarts of the open transaction so far
    /// The statement on a table that cannot roll back being sent now (change), its answer awaited.
    struct InFlight {
        Change kind;
        QString table;
    };
    std::optional<InFlight> m_inFlight;
    QStringList m_committed;
    QStringList m_cleared;
    QStringList m_underWay;
    QStringList m_noRowArrived; ///< tables of the open transaction whose every new row was left out
    bool m_commitUnknown = false;
};
