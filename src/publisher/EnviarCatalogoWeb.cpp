#include "EnviarCatalogoWeb.h"

#include "BusyBanner.h"
#include "CuentasPhase.h"
#include "UploadRun.h"
#include "UploadWindow.h"
#include "VRLMySQLConexion.h"
#include "WebLiterals.h"
#include "WebPublicationLock.h"
#include "WebStoreRow.h"
#include "WebTransaction.h"
#include "core/ConfigStore.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Connection.h"
#include "platform/util/RunTrace.h"
#include "platform/util/TextRules.h"
#include "transfer/FtpRunMemory.h"

#include <QSet>

namespace {

const QString Routine = QStringLiteral("EnviarCatalogoWeb");

bool& running() {
    static bool flag = false;
    return flag;
}

/// Marks the run in progress for its life, so a second start through the event loop is refused.
class RunningGuard {
public:
    RunningGuard() { running() = true; }
    ~RunningGuard() { running() = false; }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;
};

UploadOutcome runPhases(UploadRun& r, const QString& catalogo, const QString& modo, QString& listaPrecios,
                        const UploadPhases& phases, QString& reason);

bool run(UploadRun& r, UploadPhase& phase, const char* traced = nullptr) {
    const runtrace::Span span(traced);
    return phase.run(r) == PhaseEnd::Continue;
}

/// The catalogue run: returns false when a phase ended it.
bool catalogueRun(UploadRun& r, const UploadPhases& phases) {
    const ClsHerramientas& tools = ClsHerramientas::instance();
    if (r.window())
        r.window()->setLblGrabado(QStringLiteral("PREPARANDO INFORMACIÓN DE CATÁLOGO N° ") + vb::trim(r.catalogue()));

    ErpRows store;
    if (r.openErp({webStoreRowStatement()}, store) == StepResult::Done)
        r.storeRow = store.count() > 0;

    if (!run(r, *phases.cuentas, "web cuentas"))
        return false;
    // The old lines go, and the new ones come, in one transaction with the catalogue's articles and
    // categories sent between them: a run that stops half-way leaves the catalogue as it was.
    WebTransaction catalogue(r, QStringLiteral("catalogos"));
    catalogue.begin();
    if (!run(r, *phases.catalogosDelete, "web catalogos delete"))
        return false;

    // The catalogue's articles are what the articles and their categories are sent for: with the web store's row
    // neither is sent.
    ErpRows lines;
    std::vector<int> c;
    if (!r.storeRow &&
        r.openErp({QStringLiteral("SELECT IDARTICULO FROM V_MV_INSERT Where idInsert=") +
                   gDB().SQLValue(Variant(r.catalogue()), QStringLiteral("@"))},
                  lines) == StepResult::Done &&
        r.columns(lines, {QStringLiteral("IDARTICULO")}, c) == StepResult::Done) {
        QSet<QString> seen;
        for (; !lines.atEnd(); lines.next()) {
            const QString code = tools.AjustarAncho(valueText(lines.value(c[0])), 25);
            if (!seen.contains(code)) {
                seen.insert(code);
                r.catalogueArticles << code;
            }
        }
    }
    if (!r.catalogueArticles.isEmpty()) {
        if (!r.storeRow && !run(r, *phases.articulos, "web articulos"))
            return false;
        if (!r.categories.isEmpty() && !r.storeRow && !run(r, *phases.rubros, "web rubros"))
            return false;
    }
    if (!run(r, *phases.catalogosLines, "web catalogos lines"))
        return false;
    runtrace::begin("web commit");
    catalogue.commit();
    runtrace::end("web commit");
    return true;
}

} // namespace

UploadOutcome EnviarCatalogoWeb(const QString& catalogo, UploadWindow* ventana, const QString& modo, int indiceEtiqueta,
                                QString& listaPrecios, const CatalogueUploadSettings& settings, UploadReport* report) {
    const auto cuentas = std::make_shared<CuentasPhase>(settings);
    UploadPhases phases = standardUploadPhases(settings);
    phases.cuentas = cuentas;
    const UploadOutcome outcome =
        EnviarCatalogoWeb(catalogo, ventana, modo, indiceEtiqueta, listaPrecios, phases, report);
    if (report) {
        report->logoHandedOver = cuentas->logoHandedOver();
        report->logoNotSent = cuentas->logoNotSent();
    }
    return outcome;
}

UploadOutcome EnviarCatalogoWeb(const QString& catalogo, UploadWindow* ventana, const QString& modo, int indiceEtiqueta,
                                QString& listaPrecios, const UploadPhases& phases, UploadReport* report) {
    if (report)
        *report = UploadReport();
    if (running()) {
        logSkippedStep(Routine, QStringLiteral("EnviarCatalogoWeb"),
                       ErrorInfo{adoerr::IllegalOperation, QStringLiteral("Ya hay un envio en curso."), {}});
        return UploadOutcome::AlreadyRunning;
    }
    if (gCnnMySQL().state() != ado::StateOpen) {
        logSkippedStep(
            Routine, QStringLiteral("gCnnMySQL"),
            ErrorInfo{adoerr::ObjectClosed, QStringLiteral("No hay conexion con la base de datos web."), {}});
        return UploadOutcome::NotConnected;
    }
    RunningGuard guard;
    const runtrace::Span traced("web rows");
    BusyBanner& banner = uploadBanner();
    UploadRun r(catalogo, ventana, modo, indiceEtiqueta, listaPrecios, banner);
    QString reason;
    const UploadOutcome outcome = runPhases(r, catalogo, modo, listaPrecios, phases, reason);
    if (report) {
        report->lasting = r.lastingChanges();
        report->reason = reason;
        report->linesWithoutPrice = r.linesWithoutPrice;
        report->cancelled = outcome == UploadOutcome::Cancelled;
        report->committed = r.committedTables();
        report->cleared = r.clearedTables();
        report->underWay = r.tablesUnderWay();
        report->commitUnknown = r.commitUnknown();
    }
    // Tables that cannot roll back keep what reached them: saying the web kept its rows would be false.
    if (outcome == UploadOutcome::Finished || r.lastingChanges().empty())
        return outcome;
    return UploadOutcome::PartlyPublished;
}

namespace {

UploadOutcome runPhases(UploadRun& r, const QString& catalogo, const QString& modo, QString& listaPrecios,
                        const UploadPhases& phases, QString& reason) {
    BusyBanner& banner = r.busyBanner();
    try {
        if (modo.isEmpty())
            banner.CartelInicio(QStringLiteral("Enviando informacion"), true);
        // Another run to the same shop writes first; released when the run's transactions have ended. Meanwhile the
        // FTP clean-ups of the run (the logo's folder) wait for its later jobs: a slow listing must not keep the shop.
        WebPublicationLock turn(r);
        turn.acquire();
        const FtpRunMemory::HoldClearing clearingLater;
        const std::pair<const char*, const std::shared_ptr<UploadPhase>*> single[] = {
            {"rubros", &phases.rubros},
            {"clientes", &phases.clientes},
            {"articulos", &phases.articulos},
            {"precios", &phases.precios},
        };
        for (const auto& [name, phase] : single)
            if (modo == QLatin1String(name))
                return run(r, **phase) ? UploadOutcome::Finished : UploadOutcome::Left;

        if (vb::trim(catalogo).isEmpty()) {
            if (listaPrecios.isEmpty())
                listaPrecios = vb::trim(Cfg(QStringLiteral("IDLISTA_ENVIAR_WEB")));
            for (const auto* phase :
                 {&phases.rubros, &phases.vendedores, &phases.clientes, &phases.articulos, &phases.precios})
                if (!run(r, **phase))
                    return UploadOutcome::Left;
            return UploadOutcome::Finished;
        }
        return catalogueRun(r, phases) ? UploadOutcome::Finished : UploadOutcome::Left;
    } catch (const UploadRunEnded& ended) {
        reason = ended.reason;
        return ended.outcome;
    }
}

} // namespace
