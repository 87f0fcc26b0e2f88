#include "UploadRun.h"

#include "BusyBanner.h"
#include "UploadWindow.h"
#include "VRLMySQLConexion.h"
#include "WebLiterals.h"
#include "WebTableWriter.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"

namespace {

const QString Routine = QStringLiteral("EnviarCatalogoWeb");

} // namespace

bool UploadRun::webLinkLost() {
    for (const AdoError& e : gCnnMySQL().errors())
        if (e.nativeError == adoerr::NativeLinkFailure || e.sqlState.startsWith(u"08") || e.sqlState == u"40001")
            return true;
    return false;
}

UploadRun::UploadRun(const QString& catalogue, UploadWindow* window, const QString& mode, int labelIndex,
                     QString& priceList, BusyBanner& banner)
    : m_catalogue(catalogue), m_window(window), m_mode(mode), m_labelIndex(labelIndex), m_priceList(priceList),
      m_banner(banner) {}

StepResult UploadRun::step(const std::function<void()>& fn, const QString& what) {
    return runStep(fn, what, false);
}

StepResult UploadRun::webStep(const std::function<void()>& fn, const QString& what) {
    return runStep(fn, what, true);
}

StepResult UploadRun::runStep(const std::function<void()>& fn, const QString& what, bool web) {
    if (web && m_writer)
        m_writer->settle();
    for (;;) {
        try {
            fn();
            return StepResult::Done;
        } catch (const RuntimeError& e) {
            const bool lost = web && webLinkLost();
            const int answer = ClsHerramientas::instance().MostrarError(e.info(), what);
            const QString subject = what.isEmpty() ? (web ? QStringLiteral("web") : QStringLiteral("ERP")) : what;
            if (lost) {
                logSkippedStep(Routine, subject, e.info());
                throw UploadRunEnded{UploadOutcome::Left, e.info().description};
            }
            if (answer == mb::Retry)
                continue;
            if (answer == mb::Ignore) {
                logSkippedStep(Routine, subject, e.info());
                return StepResult::Skipped;
            }
            throw UploadRunEnded{UploadOutcome::Left, e.info().description};
        }
    }
}

StepResult UploadRun::execute(const QString& statement, const QString& what, long* affected) {
    return webStep([&] { gCnnMySQL().execute(statement, affected); }, what);
}

StepResult UploadRun::change(Change kind, const QString& table, const QString& statement, const QString& what) {
    long affected = -1;
    const StepResult result = execute(statement, what, &affected);
    if (result == StepResult::Done && !webTableKind(table).transactional) {
        // A server that gives no count: a delete may have removed nothing, an insert stored its row.
        if (kind == Change::Delete)
            recordLasting(table, affected, 0);
        else
            recordLasting(table, 0, affected >= 0 ? affected : 1);
    }
    return result;
}

void UploadRun::recordLasting(const QString& table, long deleted, long stored) {
    if (deleted <= 0 && stored <= 0)
        return;
    for (LastingWebChange& c : m_lasting)
        if (c.table.compare(table, Qt::CaseInsensitive) == 0) {
            c.deleted += qMax(0L, deleted);
            c.stored += qMax(0L, stored);
            return;
        }
    m_lasting.push_back({table, webTableKind(table).engine, qMax(0L, deleted), qMax(0L, stored)});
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
                throw RuntimeError(adoerr::ObjectClosed,
                                   QStringLiteral("Operation is not allowed when the object is closed."),
                                   QStringLiteral("ADODB.Recordset"));
            rows.append(rs);
        });
        if (r == StepResult::Skipped)
            return r;
    }
    return StepResult::Done;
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
