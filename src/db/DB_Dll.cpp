#include "DB_Dll.h"

#include "platform/korvex/ClsDialogo.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/ConnectionText.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/Seam.h"
#include "platform/util/TextRules.h"

#include <tuple>

namespace {
// Values are quoted so that each one reads back as given and ends no field early.
QString connValue(const QString& v) {
    return ConnectionText::textValue(v);
}

/// The parameters and login state of a database object, as one tuple of references.
auto parameters(DB_Dll& db) {
    return std::tie(db.gOpenFlag, db.gIgnoraPassWord, db.gCursorLocation, db.gProveedor, db.gDsn, db.gServidor,
                    db.gDBName, db.gUsuario, db.gEsAdmin, db.gUserPassWord, db.gConnString, db.gExtended, db.gLogErr,
                    db.ParametrosSQL);
}

/// Enters a process-wide database object with processstate. A snapshot keeps its parameters and whether its
/// connection is open; restoring writes the parameters back and closes a connection opened since, dropping the
/// errors it gathered. A connection open at the snapshot is left as it is.
DB_Dll* entered(DB_Dll* db) {
    processstate::add([db]() -> processstate::Restore {
        auto saved = std::apply([](const auto&... p) { return std::make_tuple(p...); }, parameters(*db));
        const bool wasOpen = db->gCnn().state() == ado::StateOpen;
        return [db, saved = std::move(saved), wasOpen] {
            if (!wasOpen) {
                try {
                    if (db->gCnn().state() == ado::StateOpen)
                        db->gCnn().close();
                } catch (...) {
                }
                db->gCnn().errors().clear();
            }
            parameters(*db) = saved;
        };
    });
    return db;
}
} // namespace

DB_Dll::DB_Dll() = default;
DB_Dll::~DB_Dll() = default;

ClsDialogo& DB_Dll::CmdDlg() {
    if (!m_cmdDlg)
        m_cmdDlg = std::make_unique<ClsDialogo>();
    return *m_cmdDlg;
}

QString DB_Dll::serverConnectionString() const {
    if (gServidor.contains(u'#'))
        return QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + connValue(gDBName) +
               QStringLiteral(";User Id=") + connValue(gUsuario) + QStringLiteral(";Password=") +
               connValue(gUserPassWord) + u';';
    QString s = QStringLiteral("PROVIDER=") + pSQLOLEDB() + u';' + QStringLiteral("Server=") + connValue(gServidor) +
                u';' + QStringLiteral("Database =") + connValue(gDBName) + u';' + QStringLiteral("UId=") +
                connValue(gUsuario) + u';' + QStringLiteral("Pwd=") + connValue(gUserPassWord) + u';';
    if (!vb::contains(s, QStringLiteral("Connect Timeout=")))
        s += QStringLiteral("Connect Timeout=5;");
    return s + gExtended;
}

QString DB_Dll::localConnectionString(const QString& CadenaID, const QString& CadenaPWD) const {
    return QStringLiteral("PROVIDER=") + gProveedor + u';' + QStringLiteral("Data Source =") + connValue(gDBName) +
           u';' + CadenaID + u'=' + connValue(gUsuario) + u';' + CadenaPWD + u'=' + connValue(gUserPassWord) + u';' +
           gExtended;
}

DB_Dll& DB_Dll::mainObject() {
    return gDB();
}

DB_Dll& gDB() {
    // Created on first use and never destroyed: the objects outlive every caller, also those that
    // run while the process is ending.
    static DB_Dll* const instance = entered(new DB_Dll);
    return *instance;
}

DB_Dll& gDBEstadisticas() {
    static DB_Dll* const instance = entered(new DB_Dll);
    return *instance;
}

DB_Dll& gDBConsultas() {
    static DB_Dll* const instance = entered(new DB_Dll);
    return *instance;
}

DB_Dll& gDBAuxiliar() {
    static DB_Dll* const instance = entered(new DB_Dll);
    return *instance;
}
