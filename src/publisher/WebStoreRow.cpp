/*
 * Reads the web shop's connection row from the ERP through the program's global database object.
 * The fixed statement picks the V_TA_TPV rows whose left-trimmed PUERTO is 3306, ordered by
 * CODIGO, and only the first row is copied. The result tells the caller whether the read opened,
 * found nothing or filled the row.
 */
#include "WebStoreRow.h"

#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Recordset.h"

QString webStoreRowStatement() {
    return QStringLiteral("SELECT * FROM V_TA_TPV WHERE LTRIM(PUERTO) = '3306' ORDER BY CODIGO ");
}

WebStoreRead readWebStoreRow(WebStoreRow& row) {
    DB_Dll& db = gDB();
    QString statement = webStoreRowStatement();
    Recordset rs;
    db.AbrirRecordset(statement, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
    if (rs.state() != ado::StateOpen)
        return WebStoreRead::Failed;
    // With no matching row the recordset is closed and `row` is left untouched.
    if (rs.eof()) {
        db.CierraRecordset(rs);
        return WebStoreRead::Missing;
    }
    const ClsHerramientas& h = ClsHerramientas::instance();
    const auto text = [&](const char* column) { return h.ValorCampo(rs.value(QLatin1String(column))).toString(); };
    row.Codigo = text("CODIGO");
    row.Server = text("Server");
    row.Dbname = text("Dbname");
    row.Usuario = text("Usuario");
    row.Password = text("Password");
    row.Puerto = text("Puerto");
    db.CierraRecordset(rs);
    return WebStoreRead::Found;
}
