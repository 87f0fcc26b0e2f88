/*
 * Stores the settings tab's two frames as configuration keys and turns the image-folder setting
 * into an absolute path. When the web shop's V_TA_TPV row is absent, it adds one under a free
 * point-of-sale code, searched downward from "9999". It also deletes leftover work files. Both
 * saves share one helper that tries every key and reports the ones that failed, instead of
 * stopping at the first failure.
 */
#include "MainWindowSettings.h"

#include "core/ConfigStore.h"
#include "core/Globals.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"
#include "publisher/RutaAbsoluta.h"
#include "publisher/WebStoreRow.h"

#include <QFile>
#include <utility>
#include <vector>

namespace {

/// Stores each (key, value) in order; the keys that failed.
QStringList store(const std::vector<std::pair<QString, QString>>& values) {
    QStringList failed;
    // Every key is tried even after an earlier one failed. The returned list keeps the order of
    // the attempts.
    for (const auto& [key, value] : values) {
        if (!GrabaCfg(key, Variant(value), QString(), false, DefaultConfigGroup, true, false))
            failed << key;
    }
    return failed;
}

} // namespace

QString yesNo(bool on) {
    return on ? QStringLiteral("SI") : QStringLiteral("NO");
}

bool isYes(const QString& stored) {
    return vb::equals(vb::trim(stored), QStringLiteral("SI"));
}

QStringList saveSiteSettings(const SiteSettings& s) {
    // FTP_CODIGOCTA is also stored by saveWebCatalogueSettings, so whichever frame is saved last
    // decides its value.
    return store({
        {QStringLiteral("SHOPCART_SERVER"), s.ftpServer},
        {QStringLiteral("SHOPCART_USER"), s.ftpUser},
        {QStringLiteral("SHOPCART_PASS"), s.ftpPassword},
        {QStringLiteral("SHOPCART_CARPETAIMG"), s.imageFolder},
        {QStringLiteral("DIR_WEB_IMG"), s.remoteFolder},
        {QStringLiteral("FTP_CODIGOCTA"), vb::trim(s.accountCode)},
        {QStringLiteral("CATALOGO_SERVER_ORVO"), yesNo(s.hostedServers)},
        {QStringLiteral("EMAIL_DE"), vb::trim(s.ordersMail)},
    });
}

QStringList saveWebCatalogueSettings(const WebCatalogueSettings& s) {
    return store({
        {QStringLiteral("CATALOGOS-NOMBRE-PUBLICO"), vb::trim(s.publicName)},
        {QStringLiteral("CATALOGOS-RutaWeb"), vb::trim(s.publicPath)},
        {QStringLiteral("CATALOGOS-ConfigurarWeb"), yesNo(s.webCatalogue)},
        {QStringLiteral("CATALOGOS-QR-USAR-PRED"), yesNo(s.defaultQr)},
        {QStringLiteral("FTP_CODIGOCTA"), vb::trim(s.accountCode)},
        {QStringLiteral("ORVOCORE_IDBASE"), vb::trim(s.databaseId)},
    });
}

QString imageFolderPath(const QString& imageFolder) {
    const QString folder = vb::trim(imageFolder);
    if (folder.isEmpty())
        return QString();
    // Ending it in "/" makes it a folder, whatever dots its name holds.
    return RutaAbsoluta(ClsHerramientas::instance().RutaConBarra(folder));
}

std::optional<QString> codigoSucursalTPV() {
    DB_Dll& db = gDB();
    const ClsHerramientas& h = ClsHerramientas::instance();
    QString candidate = QStringLiteral("9999");
    // Each pass opens a forward-only, read-only query for one candidate and only looks at whether
    // it returned a row. A query that cannot be opened ends the search with nullopt.
    for (;;) {
        QString statement =
            QStringLiteral("SELECT * FROM V_TA_TPV WHERE LTRIM(CODIGO)=") + db.SQLValue(Variant(candidate));
        Recordset rs;
        db.AbrirRecordset(statement, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
        if (rs.state() != ado::StateOpen)
            return std::nullopt;
        const bool taken = !rs.eof();
        db.CierraRecordset(rs);
        if (!taken)
            return candidate;
        // Every pass needs a row of its own, so the search ends.
        const Currency next = Currency::fromScaled(h.ValorNumerico(candidate).scaled() - Currency::Scale);
        candidate = next.toString();
    }
}

WebStoreSave addWebStoreRowWhenMissing(const WebStoreLogin& login) {
    // The port is compared after trimming, so " 3306 " still counts as the web shop's login.
    if (vb::trim(login.Puerto) != QLatin1String("3306"))
        return WebStoreSave::NotWebStore;
    DB_Dll& db = gDB();
    const QString routine = QStringLiteral("CmdGuardar_Click");
    QString statement = webStoreRowStatement();
    Recordset rs;
    // The recordset is opened dynamic and optimistic because the same recordset that finds no row
    // is then used to add one.
    db.AbrirRecordset(statement, rs, nullptr, ado::OpenDynamic, ado::LockOptimistic, -1, true);
    if (rs.state() != ado::StateOpen)
        return WebStoreSave::Failed;
    if (!rs.eof()) {
        db.CierraRecordset(rs);
        return WebStoreSave::Existing;
    }
    // The free code is searched only once the row is known to be missing, while this recordset
    // stays open.
    const std::optional<QString> code = codigoSucursalTPV();
    if (!code) {
        db.CierraRecordset(rs);
        return WebStoreSave::Failed;
    }
    try {
        rs.addNew();
        rs.field(QStringLiteral("Server")).setValue(Variant(login.Server));
        rs.field(QStringLiteral("Dbname")).setValue(Variant(login.Dbname));
        rs.field(QStringLiteral("Usuario")).setValue(Variant(login.Usuario));
        rs.field(QStringLiteral("Password")).setValue(Variant(login.Password));
        rs.field(QStringLiteral("Puerto")).setValue(Variant(login.Puerto));
        rs.field(QStringLiteral("internet")).setValue(Variant(1));
        rs.field(QStringLiteral("codigo")).setValue(Variant(*code));
        rs.field(QStringLiteral("Sucursal")).setValue(Variant(*code));
        rs.field(QStringLiteral("UNegocio")).setValue(Variant(gUNegocio));
        rs.field(QStringLiteral("Descripcion")).setValue(Variant(QStringLiteral("Tienda Catalogo")));
        // On a failure the pending edit and batch are cancelled so the recordset closes without a
        // half-written row. Errors from that cleanup are swallowed so Failed is still returned.
        rs.updateBatch();
    } catch (const RuntimeError& e) {
        logSkippedStep(routine, QStringLiteral("V_TA_TPV"), e.info());
        try {
            if (rs.editMode() != ado::EditNone)
                rs.cancelUpdate();
            rs.cancelBatch();
        } catch (const RuntimeError&) {
        }
        db.CierraRecordset(rs);
        return WebStoreSave::Failed;
    }
    db.CierraRecordset(rs);
    return WebStoreSave::Added;
}

void removeWorkFiles() {
    // Only files that exist are removed, and a failed removal is ignored.
    for (const char* name : {"TMPCMD.CMD", "tmpcomandos.txt", "imagenesactuales.txt"}) {
        const QString file = paths::programFile(QLatin1String(name));
        if (QFile::exists(file))
            QFile::remove(file);
    }
}
