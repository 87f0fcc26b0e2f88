/*
 * Serialises web publications with one MySQL named lock per database. acquire takes the lock and
 * the destructor releases it if it was held. acquire runs inside the run's webStep and polls
 * GET_LOCK in short server-side waits. It stops when it gets the lock, when the configured bound
 * passes, or when the server gives no usable answer; in that last case it logs the problem and the
 * run goes on without the lock. Between polls the waiting line is shown and events run. The
 * release goes through gCnnMySQL, so it reaches the lock only while that connection is still the
 * session that took it.
 */
#include "WebPublicationLock.h"

#include "UploadRun.h"
#include "VRLMySQLConexion.h"
#include "core/TratamientoErrores.h"
#include "platform/recordset/AdoConstants.h"
#include "platform/recordset/AdoError.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Field.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <QElapsedTimer>

namespace {

const QString Routine = QStringLiteral("EnviarCatalogoWeb");
const QString Subject = QStringLiteral("bloqueo de la tienda web");

/// Each GET_LOCK waits at most this long (seconds), well inside the statement and link time-outs, so the
/// window stays live and the cancel button is seen between waits.
constexpr int WaitSlice = 1;

} // namespace

// A missing, non-numeric or non-positive setting gives DefaultWebLockWait; for example, " 90 "
// gives 90 and "0" gives the default.
int webLockWait() {
    bool ok = false;
    const int seconds = vb::trim(ProgramSettings::instance().value(QLatin1String(WebLockWaitKey))).toInt(&ok);
    return ok && seconds > 0 ? seconds : DefaultWebLockWait;
}

QString WebPublicationLock::nameSql() {
    // One lock per database of the server; MySQL takes names of at most 64 characters.
    return QStringLiteral("LEFT(CONCAT('EM_Tavelin.', DATABASE()), 64)");
}

WebPublicationLock::~WebPublicationLock() {
    if (!m_held)
        return;
    // Every error is swallowed because a destructor must not throw.
    try {
        if (gCnnMySQL().state() == ado::StateOpen)
            gCnnMySQL().execute(QStringLiteral("SELECT RELEASE_LOCK(") + nameSql() + u')');
    } catch (...) {
        // A lost link has freed it on the server already.
    }
}

void WebPublicationLock::acquire() {
    const int bound = webLockWait();
    m_run.webStep(
        [&] {
            QElapsedTimer waited;
            waited.start();
            // The first attempt waits 0 seconds, so a free lock is taken at once; each later
            // attempt waits WaitSlice seconds on the server.
            for (int slice = 0;; slice = WaitSlice) {
                Variant got;
                try {
                    Recordset rs = gCnnMySQL().execute(QStringLiteral("SELECT GET_LOCK(") + nameSql() +
                                                       QStringLiteral(", ") + QString::number(slice) + u')');
                    got = rs.field(0).value();
                } catch (const RuntimeError& e) {
                    // A lost link is rethrown for webStep to handle, not treated as a server
                    // without locks.
                    if (UploadRun::webLinkLost())
                        throw;
                    // A server without named locks: the run goes on alone.
                    logSkippedStep(Routine, Subject, e.info());
                    return;
                }
                // A NULL answer is logged, and the run goes on unlocked rather than failing.
                if (got.isNull()) {
                    logSkippedStep(Routine, Subject,
                                   ErrorInfo{adoerr::Unspecified,
                                             QStringLiteral("El servidor no dio el bloqueo (GET_LOCK devolvio NULL); "
                                                            "se envia sin esperar a otras publicaciones."),
                                             QStringLiteral("EM_Tavelin")});
                    return;
                }
                // 1 means this session now holds the lock; any other value means the wait timed
                // out and goes on to the bound check.
                if (got.toInt32() == 1) {
                    m_held = true;
                    return;
                }
                // The elapsed time includes the server waits: with a bound of 30 s, the attempt at
                // 0 s plus thirty one-second slices reach 30 000 ms, so about 31 attempts are made
                // before this throws.
                if (waited.elapsed() >= qint64(bound) * 1000)
                    throw RuntimeError(adoerr::Timeout,
                                       QStringLiteral("La tienda web esta ocupada con otra publicacion: se espero %1 s "
                                                      "a que termine (ajuste %2).")
                                           .arg(bound)
                                           .arg(QLatin1String(WebLockWaitKey)),
                                       QStringLiteral("EM_Tavelin"));
                const QString line = QLatin1String(WebLockWaitLine);
                // A run that reports on a label writes the line and lets events run; otherwise the
                // line goes to the banner and checkCancel is called once per slice.
                if (m_run.reportsOnLabel()) {
                    m_run.info(line);
                    m_run.letEventsRun();
                } else {
                    m_run.banner(line, QStringLiteral("Aguarde por favor"));
                    m_run.checkCancel();
                }
            }
        },
        Subject);
}
