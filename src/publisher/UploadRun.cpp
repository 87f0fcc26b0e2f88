#include "UploadRun.h"

#include "BusyBanner.h"
#include "UploadWindow.h"
#include "VRLMySQLConexion.h"
#include "WebLiterals.h"
#include "WebTableWriter.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/recordset/RowStream.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"

#include <QRandomGenerator>
#include <QThread>
#include <algorithm>

namespace {

const QString Routine = QStringLiteral("EnviarCatalogoWeb");

/// MySQL's and MariaDB's ER_LOCK_DEADLOCK, as the driver gives it.
constexpr int32_t MySqlDeadlock = 1213;

/// One line in the error log for a transaction started again after a deadlock.
void logRestart(const QString& subject, const ErrorInfo& cause, int restart) {
    const QString message = subject + QStringLiteral(": ") + errorlog::errorMessage(cause.number, cause.description) +
                            QStringLiteral(" La transaccion se envia de nuevo desde el principio (intento %1 de %2).")
                                .arg(restart + 1)
                                .arg(UploadRun::DeadlockRestarts + 1);
    errorlog::append(errorlog::tempLogPath(),
                     errorlog::formatLine(Clock::instance().now(), QStringLiteral("- ") + Routine, message,
                                          QStringLiteral("Respondio : "), QStringLiteral("Reintento automatico")));
}

/// A read of the ERP whose statement failed (the database class has shown its own box).
const QString ErpNotRead = QStringLiteral("No se pudieron leer los datos del ERP.");

/// The web database's link is gone (a driver's link failure, or an SQLSTATE of class 08).
bool isLinkFailure(const AdoError& e) {
    return e.nativeError == adoerr::NativeLinkFailure || e.sqlState.startsWith(u"08");
}

/// The statement's answer never came: the link went, or the wait for it ended. The server may have carried it out.
bool answerLost(const AdoError& e) {
    return isLinkFailure(e) || e.number == adoerr::Timeout || e.sqlState == u"HYT00" || e.sqlState == u"HYT01";
}

/// The server ended the statement for a deadlock with another transaction.
bool isDeadlock(const AdoError& e) {
    return e.nativeError == MySqlDeadlock || e.sqlState == u"40001";
}

/// What the operator reads of a failed step about `subject`. A failure of the web database is told in plain
/// words (its driver's own text goes to the error log); the program's own texts, and those of the ERP, whose
/// database class has shown its own box already, stand as they are.
QString failureText(const ErrorInfo& e, const QString& subject) {
    const Errors& web = gCnnMySQL().errors();
    if (web.isEmpty() || web.item(0).description != e.description)
        return vb::trim(e.description);
    const QString cause = webStatementFailureCause(web);
    return QStringLiteral("La base de datos web no acepto lo enviado para ") + subject +
           (cause.isEmpty() ? QString() : QStringLiteral(": ") + cause);
}

/// A step that failed after the operator pressed "Cancelar": the cancel ended the wait it was in (or came
/// while it failed), so the run ends as cancelled and nothing more is asked.
[[noreturn]] void endCancelled(const QString& subject, const ErrorInfo& failure) {
    logCancelledStep(Routine, subject + QStringLiteral(" (cancelado por el operador)"), failure);
    throw UploadRunEnded{UploadOutcome::Cancelled, subject};
}

/// The web database's answer to the last statement never came (see answerLost).
bool webAnswerLost() {
    const Errors& errors = gCnnMySQL().errors();
    return std::any_of(errors.begin(), errors.end(), answerLost);
}

} // namespace

void endUploadRun(const QString& text, const ErrorInfo& failure, const QString& subject) {
    const QString said = vb::trim(text);
    reportFailure(Routine,
                  said + (said.endsWith(u'.') ? QString() : QStringLiteral(".")) +
                      QStringLiteral(" La publicacion se detiene."),
                  failure, mb::OkOnly | mb::Critical, subject);
    throw UploadRunEnded{UploadOutcome::Left, text};
}

QString webStatementFailureCause(const Errors& errors) {
    for (const AdoError& e : errors) {
        if (isLinkFailure(e))
            return QStringLiteral("se perdio la conexion con la base de datos web");
        if (isDeadlock(e))
            return QStringLiteral("el servidor la interrumpio por un bloqueo con otra operacion");
        switch (e.nativeError) {
        case adoerr::NativeDuplicateKey:
            return QStringLiteral("la fila ya estaba en la tabla (clave repetida)");
        case adoerr::NativeReference:
            return QStringLiteral("la fila no cumple una regla de la tabla");
        case adoerr::NativeTruncation:
            return QStringLiteral("un valor es mas largo de lo que admite su columna");
        case adoerr::NativeNullNotAllowed:
            return QStringLiteral("falta un valor que la tabla exige");
        case adoerr::NativeNoSuchObject:
            return QStringLiteral("la tabla no existe en la base de datos web");
        case adoerr::NativeNoSuchColumn:
            return QStringLiteral("a la tabla le falta una columna");
        default:
            break;
        }
        if (e.number == adoerr::Timeout || e.sqlState == u"HYT00" || e.sqlState == u"HYT01")
            return QStringLiteral("el servidor no respondio a tiempo");
        if (e.number == adoerr::DataOverflow)
            return QStringLiteral("un valor no cabe en su columna");
    }
    return QString();
}

bool UploadRun::webLinkLost() {
    for (const AdoError& e : gCnnMySQL().errors())
        if (isLinkFailure(e))
            return true;
    return webDeadlock();
}

bool UploadRun::webDeadlock() {
    for (const AdoError& e : gCnnMySQL().errors())
        if (isDeadlock(e))
            return true;
    return false;
}

void UploadRun::transactionStarted() {
    transactionEnded();
    m_underWay.clear();
    m_noRowArrived.clear();
    m_commitUnknown = false;
}

void UploadRun::transactionEnded() {
    // The tables under way stay named until the next transaction starts: a run that stops says what they hold.
    m_kept.clear();
    m_keptChars = 0;
    m_keptWhole = true;
    m_restarts = 0;
}

void UploadRun::commitTransaction(const std::function<void()>& commit) {
    try {
        commit();
    } catch (const RuntimeError& e) {
        // A COMMIT the server answered with an error was not carried out; one whose answer never came may have been.
        m_commitUnknown = !webDeadlock() && webAnswerLost();
        const QString cause = webStatementFailureCause(gCnnMySQL().errors());
        const QString text = QStringLiteral("La base de datos web no confirmo lo enviado") +
                             (cause.isEmpty() ? QString() : QStringLiteral(": ") + cause);
        // Whatever the server did with it, the transaction is over: nothing of it can be sent again.
        endUploadRun(text, e.info(), QString());
    }
    // Each table now holds what the transaction gave it: its new rows, or none when the operator left every one out.
    for (const QString& table : std::as_const(m_underWay))
        committedAs(table, m_noRowArrived.contains(table, Qt::CaseInsensitive));
    m_underWay.clear();
    m_noRowArrived.clear();
}

void UploadRun::tableChanged(const QString& table, Change kind) {
    if (gCnnMySQL().inTransaction()) {
        if (!m_underWay.contains(table, Qt::CaseInsensitive))
            m_underWay << table;
        return;
    }
    // Committed at once: a delete leaves the table without its previous rows until new ones arrive.
    committedAs(table, kind == Change::Delete);
}

void UploadRun::committedAs(const QString& table, bool cleared) {
    (cleared ? m_committed : m_cleared).removeAll(table);
    QStringList& now = cleared ? m_cleared : m_committed;
    if (!now.contains(table, Qt::CaseInsensitive))
        now << table;
}

void UploadRun::tableRolledBack(const QString& table) {
    m_underWay.removeAll(table);
    m_noRowArrived.removeAll(table);
}

void UploadRun::noRowArrived(const QString& table) {
    if (!m_noRowArrived.contains(table, Qt::CaseInsensitive))
        m_noRowArrived << table;
}

void UploadRun::rollbackTransactionTo(qsizetype mark) {
    while (m_kept.size() > mark)
        m_keptChars -= m_kept.takeLast().size();
}

void UploadRun::keepSent(const QString& statement) {
    if (!m_keptWhole || !gCnnMySQL().inTransaction())
        return;
    if (m_keptChars + statement.size() > KeptChars) {
        // Too large to hold: a deadlock then ends the run, as a lost link does.
        m_kept.clear();
        m_keptChars = 0;
        m_keptWhole = false;
        return;
    }
    m_kept << statement;
    m_keptChars += statement.size();
}

bool UploadRun::restartTransaction(const ErrorInfo& failure, const QString& what) {
    Connection& web = gCnnMySQL();
    const QString subject = what.isEmpty() ? QStringLiteral("web") : what;
    ErrorInfo cause = failure;
    while (m_keptWhole && m_restarts < DeadlockRestarts) {
        ++m_restarts;
        logRestart(subject, cause, m_restarts);
        // The other transaction goes on meanwhile; a pause of varying length keeps the two from meeting
        // at the same point again.
        QThread::msleep(static_cast<unsigned long>(m_restarts * QRandomGenerator::global()->bounded(50, 250)));
        // Outside a transaction the server undid the failed statement alone: it is simply sent again.
        if (!web.inTransaction())
            return true;
        try {
            for (const QString& statement : std::as_const(m_kept))
                web.execute(statement);
            return true;
        } catch (const RuntimeError& e) {
            if (WorkGuard::stopRequested())
                endCancelled(subject, e.info());
            if (!webDeadlock()) {
                // Part of the transaction is in again and part is not: neither a retry nor a skip would leave
                // the tables as one publication.
                endUploadRun(failureText(e.info(), subject), e.info(), subject);
            }
            cause = e.info();
        }
    }
    return false;
}

UploadRun::UploadRun(const QString& catalogue, UploadWindow* window, const QString& mode, int labelIndex,
                     QString& priceList, BusyBanner& banner)
    : m_catalogue(catalogue), m_window(window), m_mode(mode), m_labelIndex(labelIndex), m_priceList(priceList),
      m_banner(banner) {}

StepResult UploadRun::step(const std::function<void()>& fn, const QString& what, const ReadFailure& told) {
    return runStep(fn, what, false, told);
}

StepResult UploadRun::webStep(const std::function<void()>& fn, const QString& what) {
    return runStep(fn, what, true);
}

StepResult UploadRun::runStep(const std::function<void()>& fn, const QString& what, bool web, const ReadFailure& told) {
    if (web && m_writer)
        m_writer->settle();
    for (;;) {
        try {
            fn();
            return StepResult::Done;
        } catch (const RuntimeError& e) {
            const QString subject = what.isEmpty() ? (web ? QStringLiteral("web") : QStringLiteral("ERP")) : what;
            // A table that cannot roll back may have taken a statement whose answer never came: it counts as perhaps
            // done, and neither sending it again nor passing over it could keep the table's rows as they should be.
            const bool uncertain = web && m_inFlight && webAnswerLost();
            if (uncertain)
                recordUncertain();
            // Neither Retry nor Ignore means anything to a person who has cancelled.
            if (WorkGuard::stopRequested())
                endCancelled(subject, e.info());
            if (uncertain) {
                const QString cause = webStatementFailureCause(gCnnMySQL().errors());
                endUploadRun(QStringLiteral("No se sabe si la base de datos web tomo lo enviado para ") + subject +
                                 (cause.isEmpty() ? QString() : QStringLiteral(": ") + cause),
                             e.info(), subject);
            }
            if (web && webDeadlock() && restartTransaction(e.info(), what))
                continue;
            // The web database dropped the open transaction with its link (or to break a deadlock that could not be
            // got round): what the run sent in it is gone, so the step can be neither sent again nor passed over.
            if (web && webLinkLost())
                endUploadRun(failureText(e.info(), subject), e.info(), subject);
            const QString toldText = web || !told.what ? QString() : told.what();
            const QString text = toldText.isEmpty() ? failureText(e.info(), subject) : toldText;
            // What "Omitir" does means nothing once the run has ended: the box says it, the run's reason does not.
            const QString box = toldText.isEmpty() || told.onIgnore.isEmpty() ? text : text + u' ' + told.onIgnore;
            const int answer = reportFailure(Routine, box, e.info(), mb::AbortRetryIgnore | mb::Critical, subject);
            if (answer == mb::Retry)
                continue;
            if (answer == mb::Ignore) {
                logSkippedStep(Routine, subject, e.info());
                return StepResult::Skipped;
            }
            throw UploadRunEnded{UploadOutcome::Left, text};
        }
    }
}

StepResult UploadRun::execute(const QString& statement, const QString& what, long* affected) {
    return send(statement, what, affected, true);
}

StepResult UploadRun::send(const QString& statement, const QString& what, long* affected, bool keep) {
    const StepResult result = webStep([&] { gCnnMySQL().execute(statement, affected); }, what);
    if (result == StepResult::Done && keep)
        keepSent(statement);
    return result;
}

StepResult UploadRun::change(Change kind, const QString& table, const QString& statement, const QString& what) {
    long affected = -1;
    // What a table that cannot roll back took stays there through a rollback: it is not sent again.
    const bool transactional = webTableKind(table).transactional;
    // Only this statement's answer is awaited while it is marked: a batch of another table goes first.
    if (m_writer)
        m_writer->settle();
    if (!transactional)
        m_inFlight = InFlight{kind, table};
    const StepResult result = send(statement, what, &affected, transactional);
    // Answered, or skipped after a refusal (a failure that ends the run ends the mark's use with it).
    m_inFlight.reset();
    if (result == StepResult::Done && transactional)
        tableChanged(table, kind);
    if (result == StepResult::Done && !transactional) {
        // A server that gives no count: a delete may have removed nothing, an insert stored its row.
        if (kind == Change::Delete)
            recordLasting(table, affected, 0);
        else
            recordLasting(table, 0, affected >= 0 ? affected : 1);
    }
    return result;
}

LastingWebChange& UploadRun::lastingOf(const QString& table) {
    for (LastingWebChange& c : m_lasting)
        if (c.table.compare(table, Qt::CaseInsensitive) == 0)
            return c;
    m_lasting.push_back({table, webTableKind(table).engine, 0, 0});
    return m_lasting.back();
}

void UploadRun::recordUncertain() {
    const InFlight f = *m_inFlight;
    m_inFlight.reset();
    LastingWebChange& change = lastingOf(f.table);
    if (f.kind == Change::Delete)
        change.maybeDeleted = true;
    else
        ++change.maybeStored;
}

void UploadRun::recordLasting(const QString& table, long deleted, long stored) {
    if (deleted <= 0 && stored <= 0)
        return;
    LastingWebChange& change = lastingOf(table);
    change.deleted += qMax(0L, deleted);
    change.stored += qMax(0L, stored);
}

StepResult UploadRun::openErp(const QStringList& queries, ErpRows& rows) {
    rows.clear();
    for (const QString& query : queries) {
        const StepResult r = step([&] {
            QString sql = query;
            Recordset rs;
            gDB().AbrirRecordset(sql, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
            // The database class has shown its own box when the statement failed.
            if (rs.state() != ado::StateOpen)
                throw RuntimeError(adoerr::ObjectClosed, ErpNotRead);
            rows.append(rs);
        });
        if (r == StepResult::Skipped)
            return r;
    }
    return StepResult::Done;
}

StepResult UploadRun::openErpStream(const QString& query, RowStream& rows, const std::function<void()>& first) {
    return step([&] {
        QString sql = query;
        // The database class has shown its own box when the statement failed.
        if (!gDB().openRowStream(sql, rows))
            throw RuntimeError(adoerr::ObjectClosed, ErpNotRead);
        if (first)
            first();
    });
}

bool UploadRun::readOn(RowStream& rows, const QString& what) {
    try {
        return rows.next();
    } catch (const RuntimeError& e) {
        if (WorkGuard::stopRequested())
            endCancelled(what, e.info());
        // The database's own words go to the error log with the box's line.
        endUploadRun(QStringLiteral("No se pudieron leer del ERP las filas de ") + what + u'.', e.info(), what);
    }
}

StepResult UploadRun::columns(const ErpRows& rows, const QStringList& names, std::vector<int>& indexes) {
    return step([&] {
        indexes.clear();
        for (const QString& name : names)
            indexes.push_back(rows.column(name));
    });
}

void UploadRun::info(const QString& text) {
    if (reportsOnLabel() && m_window)
        m_window->setLblInfo(m_labelIndex, text);
}

void UploadRun::banner(const std::optional<QString>& line1, const std::optional<QString>& line2) {
    m_cancel = m_banner.CartelMostrar(line1, line2);
    m_bannerLetEventsRun = true;
}

void UploadRun::rowOnBanner(const QString& prefix, long position, long count) {
    banner(prefix + QString::number(position) + QStringLiteral(" de ") + QString::number(count));
}

void UploadRun::row(const QString& bannerPrefix, long position, long count) {
    if (reportsOnLabel())
        info(QStringLiteral("Procesando ") + QString::number(position) + QStringLiteral(" de ") +
             QString::number(count));
    else
        rowOnBanner(bannerPrefix, position, count);
}

void UploadRun::checkCancel() {
    if (!m_cancel)
        return;
    m_banner.CartelCerrar();
    if (msgBox(QStringLiteral("Seguro de cancelar"), mb::YesNo | mb::Question, QStringLiteral("Atencion")) == mb::Yes)
        throw UploadRunEnded{UploadOutcome::Cancelled};
    // A fresh, cleared request; the banner stays hidden for the rest of the run.
    m_cancel = m_banner.CartelMostrar(QString());
}

void UploadRun::letEventsRun() {
    // The banner lets events run each time it shows a line: once per row is enough.
    if (m_bannerLetEventsRun) {
        m_bannerLetEventsRun = false;
        return;
    }
    WorkGuard::processEvents();
}

QStringList UploadRun::inLists(const QString& column, const QStringList& codes,
                               const std::function<QString(const QString&)>& literal) {
    QStringList out;
    for (qsizetype start = 0; start < codes.size(); start += CodesPerStatement) {
        QStringList values;
        for (qsizetype i = start; i < qMin(codes.size(), start + CodesPerStatement); ++i)
            values << literal(codes[i]);
        out << column + QStringLiteral(" IN (") + values.join(u',') + u')';
    }
    return out;
}

QStringList UploadRun::webDeletes(const QString& table, const QString& column, const QStringList& codes) {
    if (codes.isEmpty())
        return {QStringLiteral("delete FROM ") + table + u' '};
    QStringList trimmed;
    for (const QString& code : codes)
        trimmed << vb::trim(code);
    QStringList out;
    for (const QString& in : inLists(column, trimmed, [](const QString& c) { return webText(Variant(c)); }))
        out << QStringLiteral("delete FROM ") + table + QStringLiteral(" WHERE (") + in + u')';
    return out;
}

QStringList UploadRun::erpStatements(const QString& head, const QString& column, const QStringList& codes,
                                     const QString& tail) {
    QStringList out;
    for (const QString& in : inLists(column, codes, erpText))
        out << head + u'(' + in + u')' + tail;
    return out;
}
