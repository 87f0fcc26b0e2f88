/*
 * Reads and writes configuration rows of the table named by gTablaConfiguracion through gDB, with
 * an optional in-memory cache keyed by table, group and key. Cfg consults the cache only when the
 * running executable is listed in cachedConfigPrograms(); otherwise it builds the read statement,
 * hands it to readConfigValue and caches what comes back. GrabaCfg builds the write statement,
 * passes a ConfigWrite row to writeConfigValue and then drops the key's cache entry. The three
 * globals are shared state, and defaultTableName must run before a statement or cache key is built
 * so neither uses a blank table name.
 */
#include "ConfigStore.h"

#include "core/ConfigRows.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/Seam.h"
#include "platform/util/TextRules.h"

QString gTablaConfiguracion;
std::optional<ConfigCache> gCacheCfg;
bool gCacheCfgCargada = false;

namespace {
// The flag exists only so that the registration call runs during static initialization.
[[maybe_unused]] const bool entered = processstate::addVariables(gTablaConfiguracion, gCacheCfg, gCacheCfgCargada);

// Values larger than this many bytes are left out of the preload.
constexpr int PreloadLimitBytes = 8000;

// With the default group the statements add no GRUPO condition, so the key matches a row in any
// group.
bool isDatosGroup(const QString& group) {
    return vb::equals(group, DefaultConfigGroup);
}

// A blank or all-blank name becomes DefaultConfigTable; a name set earlier is kept as it stands.
void defaultTableName() {
    if (vb::trim(gTablaConfiguracion).isEmpty())
        gTablaConfiguracion = DefaultConfigTable;
}

QString fieldText(const Recordset& rs, const QString& name) {
    return ClsHerramientas::instance().ValorCampo(rs.value(name)).toString();
}

} // namespace

// The key is trimmed and quoted by SQLValue, while the group is quoted untrimmed; dateKeyRule may
// then upper-case the whole statement for the two date keys.
QString configReadStatement(const QString& Clave, const QString& Grupo) {
    const DB_Dll& db = gDB();
    QString statement = QStringLiteral("SELECT VALOR, valoraux FROM ") + gTablaConfiguracion +
                        QStringLiteral(" with(nolock)  WHERE CLAVE = ") + db.SQLValue(vb::trim(Clave));
    if (!isDatosGroup(Grupo))
        statement += QStringLiteral(" AND GRUPO =") + db.SQLValue(Grupo);
    return dateKeyRule(statement, Clave);
}

// Every column is selected because writeConfigValue updates the first row this finds, or adds one.
QString configWriteStatement(const QString& Clave, const QString& Grupo) {
    const DB_Dll& db = gDB();
    // The key is looked up trimmed, as it is stored, so " TopConsArt " finds the row it would write.
    QString statement = QStringLiteral("SELECT * FROM ") + gTablaConfiguracion +
                        QStringLiteral(" with(nolock)  WHERE CLAVE = ") + db.SQLValue(vb::trim(Clave));
    if (!isDatosGroup(Grupo))
        statement += QStringLiteral(" AND GRUPO = ") + db.SQLValue(Grupo);
    return statement;
}

QString Cfg(const QString& Clave) {
    QString aux;
    return Cfg(Clave, aux, DefaultConfigGroup);
}

QString Cfg(const QString& Clave, QString& ValorAux, const QString& Grupo) {
    DB_Dll& db = gDB();
    // With the connection closed the result is empty, ValorAux keeps its value and nothing is
    // cached.
    if (!db.gOpenFlag)
        return QString();
    defaultTableName();
    const bool cache = CacheCfgHabilitado();
    if (cache) {
        QString valor;
        QString aux;
        // A cache hit returns without touching the database, even for a value cached as the blank
        // of a missing row.
        if (CfgCacheObtener(Clave, valor, aux, Grupo)) {
            ValorAux = aux;
            return valor;
        }
    }
    const std::optional<QString> valor = readConfigValue(db, configReadStatement(Clave, Grupo), Clave, ValorAux,
                                                         QStringLiteral("Cfg"), RetryPolicy::GiveUp);
    // A read abandoned at the error box returns empty and caches nothing, so the next call tries
    // the database again.
    if (!valor)
        return QString();
    // Misses are cached as well: a key with no row stores the " " and empty auxiliary value that
    // readConfigValue returned.
    if (cache)
        CfgCacheGuardar(Clave, *valor, ValorAux, Grupo);
    return *valor;
}

bool GrabaCfg(const QString& Clave, const Variant& Valor, const QString& ValorAux, bool PoliticaNegocio,
              const QString& Grupo, bool Trim, bool Borrar) {
    defaultTableName();
    const bool written = writeConfigValue(gDB(), configWriteStatement(Clave, Grupo),
                                          {.key = Clave,
                                           .value = Valor,
                                           .aux = ValorAux,
                                           .businessPolicy = PoliticaNegocio,
                                           .group = Grupo,
                                           .trim = Trim,
                                           .remove = Borrar},
                                          QStringLiteral("GrabaCfg"));
    // The next read of the key goes to the database, whatever happened above.
    CfgCacheQuitar(Clave, Grupo);
    return written;
}

// ---- cache --------------------------------------------------------------------------------------

QStringList& cachedConfigPrograms() {
    // Built and registered on the first call; nothing shown adds to it, so CacheCfgHabilitado is
    // false while it stays empty.
    static QStringList programs;
    [[maybe_unused]] static const bool entered = processstate::addVariables(programs);
    return programs;
}

// For example table "ta_configuracion", group "Datos" and key " topConsArt " give
// "TA_CONFIGURACION|DATOS|TOPCONSART"; the group "DATOS" is part of the key like any other, so it
// and a specific group name cache separately.
QString ClaveCacheCfg(const QString& Clave, const QString& Grupo) {
    defaultTableName();
    return vb::upper(vb::trim(gTablaConfiguracion)) + u'|' + vb::upper(vb::trim(Grupo)) + u'|' +
           vb::upper(vb::trim(Clave));
}

bool CacheCfgHabilitado() {
    // The upper-cased executable name is compared with each listed name; an empty list gives
    // false.
    const QString name = vb::upper(paths::executableName());
    for (const QString& p : cachedConfigPrograms()) {
        if (vb::equals(name, p))
            return true;
    }
    return false;
}

void InicializaCacheCfg() {
    if (!gCacheCfg)
        gCacheCfg.emplace();
}

bool CfgCacheObtener(const QString& Clave, QString& Valor, QString& ValorAux, const QString& Grupo) {
    // Creating the cache first keeps the dereference below valid on the first lookup.
    InicializaCacheCfg();
    const auto it = gCacheCfg->constFind(ClaveCacheCfg(Clave, Grupo));
    if (it == gCacheCfg->constEnd())
        return false;
    Valor = it->first;
    ValorAux = it->second;
    return true;
}

void CfgCacheGuardar(const QString& Clave, const QString& Valor, const QString& ValorAux, const QString& Grupo) {
    InicializaCacheCfg();
    gCacheCfg->insert(ClaveCacheCfg(Clave, Grupo), {Valor, ValorAux});
}

void CfgCacheQuitar(const QString& Clave, const QString& Grupo) {
    // With no cache there is nothing to drop, and the loaded flag is left alone.
    if (!gCacheCfg)
        return;
    if (vb::trim(Clave).isEmpty()) {
        gCacheCfg->clear();
        // Resetting the flag makes the next preload read the table again instead of returning
        // early.
        gCacheCfgCargada = false;
        return;
    }
    gCacheCfg->remove(ClaveCacheCfg(Clave, Grupo));
}

void CfgCachePrecargarConfiguracion(bool Forzar) {
    DB_Dll& db = gDB();
    if (!CacheCfgHabilitado() || !db.gOpenFlag)
        return;
    defaultTableName();
    InicializaCacheCfg();
    // A second preload without Forzar returns here; Forzar empties the cache and reloads it.
    if (gCacheCfgCargada && !Forzar)
        return;
    gCacheCfg->clear();
    const QString limit = QString::number(PreloadLimitBytes);
    // Oversized values come back as NULL, and Excedido is 1 when either value passes the limit;
    // for example a 9000-byte VALOR with a 10-byte VALORAUX gives Excedido 1, so that row is left
    // out and its reads go to the database.
    QString statement =
        QStringLiteral("SELECT CLAVE, GRUPO, CASE WHEN DATALENGTH(VALOR) > ") + limit +
        QStringLiteral(" THEN NULL ELSE VALOR END AS VALOR, CASE WHEN DATALENGTH(VALORAUX) > ") + limit +
        QStringLiteral(" THEN NULL ELSE VALORAUX END AS VALORAUX, CASE WHEN DATALENGTH(VALOR) > ") + limit +
        QStringLiteral(" OR DATALENGTH(VALORAUX) > ") + limit +
        QStringLiteral(" THEN 1 ELSE 0 END AS Excedido, DATALENGTH(VALOR) AS BytesValor, DATALENGTH(VALORAUX) AS "
                       "BytesValorAux FROM ") +
        gTablaConfiguracion + QStringLiteral(" with(nolock)");
    Recordset rs;
    const ClsHerramientas& h = ClsHerramientas::instance();
    try {
        db.AbrirRecordset(statement, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
        if (rs.state() != ado::StateOpen)
            return; // the cache keeps what it holds; the next read goes to the database
        while (!rs.eof()) {
            // A blank GRUPO files the row under the default group; any other row is filed under
            // its own group.
            QString group = vb::trim(fieldText(rs, QStringLiteral("Grupo")));
            if (group.isEmpty())
                group = DefaultConfigGroup;
            if (vb::val(h.ValorCampo(rs.value(QStringLiteral("Excedido"))).toString()) != 1)
                CfgCacheGuardar(fieldText(rs, QStringLiteral("Clave")), fieldText(rs, QStringLiteral("valor")),
                                fieldText(rs, QStringLiteral("ValorAux")), group);
            rs.moveNext();
        }
        db.CierraRecordset(rs);
        // The flag is set only after every row has been read, so a pass that throws leaves it as
        // it was.
        gCacheCfgCargada = true;
    } catch (const RuntimeError& e) {
        // The error is logged with the routine and the table name, and the recordset is closed so
        // the next preload starts afresh.
        logSkippedStep(QStringLiteral("CfgCachePrecargarConfiguracion"), gTablaConfiguracion, e.info());
        db.CierraRecordset(rs);
    }
}
