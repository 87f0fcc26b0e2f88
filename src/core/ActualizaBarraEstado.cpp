#include "ActualizaBarraEstado.h"

#include "core/Globals.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/TextRules.h"

#include <cmath>
#include <exception>

namespace {

/// Runs one step; a failure only skips it.
template <class Step> void skipOnFailure(Step step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

void setPanel(StatusPanels& bar, const QString& key, const QString& text, bool withToolTip) {
    if (!bar.has(key))
        return;
    bar.setText(key, text);
    if (withToolTip)
        bar.setToolTip(key, text);
}

QString cashBoxDescription(const QString& table) {
    return gDB()
        .DatosTabla(table, gCaja, QStringLiteral("Descripcion"), QStringLiteral("IdCajas"), Variant(8), QString(), true,
                    true)
        .toString();
}

} // namespace

QString versionText() {
    return QStringLiteral("V.%1.%2.%3")
        .arg(EM_TAVELIN_VERSION_MAJOR)
        .arg(EM_TAVELIN_VERSION_MINOR)
        .arg(EM_TAVELIN_VERSION_PATCH);
}

void ActualizaBarraEstado(StatusPanels& bar, const QString& msg) {
    const QString Server = QStringLiteral("SERVER");
    const QString Usuario = QStringLiteral("USUARIO");
    const QString database = QStringLiteral("BASEDEDATOS");
    const QString Caja = QStringLiteral("CAJA");

    const int width = bar.width(); // in pixels: a wide bar needs no conversion that could overflow
    setPanel(bar, QStringLiteral("MENSAJE"), msg, false);
    if (bar.has(Server) && !bar.text(Server).isEmpty())
        return; // filled by an earlier call

    const double fractions[] = {0.05, 0.15, 0.15, 0.15, 0.1, 0.1, 0.3};
    for (int i = 0; i < 7 && i < bar.count(); ++i)
        bar.setWidth(i + 1, int(std::lround(width * fractions[i])));

    DB_Dll& db = gDB();
    setPanel(bar, Server, QStringLiteral("Srv: ") + db.gServidor, true);
    setPanel(bar, Usuario, QStringLiteral("Uid: ") + (gUsuarioSistema.isEmpty() ? db.gUsuario : gUsuarioSistema), true);
    setPanel(bar, database, QStringLiteral("Db: ") + db.gDBName, true);

    if (gCaja.isEmpty())
        gCaja = QStringLiteral("1");
    QString description;
    skipOnFailure([&] { description = cashBoxDescription(QStringLiteral("@Admin_V_TA_Cajas")); });
    if (vb::trim(description).isEmpty()) {
        skipOnFailure([&] {
            // The number comes from the command line: it reaches the statement as a quoted value.
            QString sql = QStringLiteral("INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES(") +
                          db.SQLValue(ClsHerramientas::instance().AjustarAncho(vb::trim(gCaja), 4)) + u',' +
                          db.SQLValue(QStringLiteral("CAJA ") + gCaja) + u')';
            long affected = 0;
            db.EjecutaConsultaSQL(sql, affected);
        });
    }
    skipOnFailure([&] {
        // Read back through the user's own view: a user who is not an administrator sees what that view shows.
        setPanel(bar, Caja, gCaja + u' ' + cashBoxDescription(QStringLiteral("V_TA_Cajas")), true);
    });
    setPanel(bar, QStringLiteral("VERSION"), versionText(), false);
}
