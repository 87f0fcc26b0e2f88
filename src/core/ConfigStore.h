#pragma once

#include "platform/util/Variant.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The configuration store: the suite keeps its settings as rows (group, key, value, auxiliary value,
// business-policy flag) of one table of the ERP database, read with Cfg and written with GrabaCfg on
// gDB. A setting that is not stored reads as one blank, so callers trim, compare with "SI" or take
// Val of what they read.

/// The program's own group; with it a key is found in any group.
inline const QString DefaultConfigGroup = QStringLiteral("DATOS");
/// The table used when gTablaConfiguracion is blank.
inline const QString DefaultConfigTable = QStringLiteral("TA_CONFIGURACION");

/// Name of the configuration table; blank until first use, then "TA_CONFIGURACION" (start-up sets
/// "ta_configuracion").
extern QString gTablaConfiguracion;

/// The value of a key and its auxiliary value. A closed connection gives "" and leaves ValorAux as it
/// was; a key with no row gives " " and an empty ValorAux; "THEME" with a blank value gives "1". With
/// group "DATOS" (any case) the key is looked up in every group and the first row found wins. A
/// failure shows the error box: Ignore goes on, any other answer gives "".
QString Cfg(const QString& Clave, QString& ValorAux, const QString& Grupo = DefaultConfigGroup);
/// Cfg with a scratch auxiliary value, group "DATOS".
QString Cfg(const QString& Clave);

/// Stores a key: updates the first row found for the key (in any group when the group is "DATOS"),
/// or adds one. The key is stored trimmed and upper-cased, the value as text (trimmed with Trim); an
/// empty auxiliary value keeps the stored one. Borrar deletes the row found (nothing when there is
/// none). A failing step is skipped and logged; the key's cache entry is always dropped. Returns whether
/// the key was stored (every step succeeded), for callers that tell the user.
bool GrabaCfg(const QString& Clave, const Variant& Valor, const QString& ValorAux = QString(),
              bool PoliticaNegocio = false, const QString& Grupo = DefaultConfigGroup, bool Trim = true,
              bool Borrar = false);

/// The statements Cfg and GrabaCfg run (key and group quoted for gDB's connection).
QString configReadStatement(const QString& Clave, const QString& Grupo);
QString configWriteStatement(const QString& Clave, const QString& Grupo);

// ---- cache ------------------------------------------------------------------------------------
// Some programs of the suite keep the whole table in memory; this program reads the database every
// time, unless its executable is named in cachedConfigPrograms().

/// Cache entries by ClaveCacheCfg: (value, auxiliary value).
using ConfigCache = QHash<QString, std::pair<QString, QString>>;
/// The cache; absent until first used by a program that keeps one.
extern std::optional<ConfigCache> gCacheCfg;
/// The whole table has been preloaded.
extern bool gCacheCfgCargada;

/// Executables (name without extension, any case) that keep the cache. Empty in this program.
QStringList& cachedConfigPrograms();

/// "TABLE|GROUP|KEY", each trimmed and upper-cased.
QString ClaveCacheCfg(const QString& Clave, const QString& Grupo);
bool CacheCfgHabilitado();
void InicializaCacheCfg();
/// True, with both outputs set, when the cache holds the key.
bool CfgCacheObtener(const QString& Clave, QString& Valor, QString& ValorAux, const QString& Grupo);
void CfgCacheGuardar(const QString& Clave, const QString& Valor, const QString& ValorAux, const QString& Grupo);
/// Drops the key's entry; a blank key empties the whole cache.
void CfgCacheQuitar(const QString& Clave, const QString& Grupo);
/// Loads the whole table into the cache, leaving out values over 8000 bytes (read on demand).
void CfgCachePrecargarConfiguracion(bool Forzar);
