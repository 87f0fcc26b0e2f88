/*
 * Parses and builds the ";"-separated "@name=value" lines the suite's programs pass to one
 * another. read pulls each token through token(), giving a missing token its default; some fields
 * depend on others read before them, since the application user falls back to the user and the
 * stored-password marker compares the password with the database name. apply copies part of what
 * read returns into the session globals. The other functions concatenate fixed line forms for
 * launched programs, shortcuts, the scheduled task, the catalogue editor and the INI fallback.
 */
#include "ConnectionCommandLine.h"

#include "core/Globals.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/TextRules.h"

#include <optional>

namespace ConnectionCommandLine {

namespace {

/// The token's value, or nullopt when the line does not hold the token.
std::optional<QString> token(const QString& line, const QString& name) {
    // The first match in any case counts, so a name that prefixes another depends on order: in
    // "@UsuarioLogeado=ana; @usuario=juan", "@Usuario" finds "@UsuarioLogeado" and yields
    // "Logeadoana".
    const qsizetype pos = line.indexOf(name, 0, Qt::CaseInsensitive);
    if (pos < 0)
        return std::nullopt;
    const qsizetype from = pos + name.size();
    // Searching from pos finds the same ";" as searching from `from`, because no token name holds
    // ";".
    const qsizetype end = line.indexOf(u';', pos);
    const QString raw = end < 0 ? line.mid(from) : line.mid(from, end - from);
    // For example "@UsuarioLogeado = ana;" leaves raw " = ana", which becomes "ana" once the "="
    // is gone and the text is trimmed.
    return vb::trim(ClsHerramientas::instance().Reemplazar(raw, QStringLiteral("=")));
}

QString tokenOrEmpty(const QString& line, const QString& name) {
    return token(line, name).value_or(QString());
}

} // namespace

Values read(const QString& line) {
    Values v;
    v.parametroAdicional = tokenOrEmpty(line, QStringLiteral("@ParametroAdicional"));
    v.menu = tokenOrEmpty(line, QStringLiteral("@Menu"));
    v.servidor = tokenOrEmpty(line, QStringLiteral("@Server"));
    v.dbName = tokenOrEmpty(line, QStringLiteral("@DbName"));
    v.usuario = tokenOrEmpty(line, QStringLiteral("@Usuario"));
    // A missing token and one present but blank both fall back to the trimmed user.
    v.usuarioSistema = token(line, QStringLiteral("@UsuarioLogeado")).value_or(vb::trim(v.usuario));
    if (vb::trim(v.usuarioSistema).isEmpty())
        v.usuarioSistema = vb::trim(v.usuario);
    // An empty "@Password=" still counts as present; the marker is chosen when the password and
    // the database name match, for example "Gestion" and "GESTION".
    if (const std::optional<QString> password = token(line, QStringLiteral("@Password"))) {
        v.hasPassword = true;
        v.password = *password;
        v.claveSistema = vb::equals(v.password, v.dbName) ? StoredPasswordMarker : v.password;
    }
    // "1" is used only when the token is missing; "@Caja=;" gives an empty cash box.
    v.caja = token(line, QStringLiteral("@Caja")).value_or(QStringLiteral("1"));
    return v;
}

Values apply(const QString& line) {
    const Values v = read(line);
    gParametroAdicional = v.parametroAdicional;
    gMenu = v.menu;
    gUsuarioSistema = v.usuarioSistema;
    // Without a password token gClaveSistema keeps its earlier value; the server, database and
    // user are not written to any global here.
    if (v.hasPassword)
        gClaveSistema = v.claveSistema;
    gCaja = v.caja;
    return v;
}

QString launcherTail(const QString& servidor, const QString& dbName, const QString& usuarioSistema,
                     const QString& claveSistema, const QString& parametro, const QString& caja) {
    // The user is written twice, and "@usuario=" comes before "@UsuarioLogeado", so read finds the
    // user's own token first and reads this line back as written.
    return QStringLiteral(" ; @server=") + servidor + QStringLiteral("; @dbname=") + dbName +
           QStringLiteral("; @usuario=") + usuarioSistema + QStringLiteral("; @Password=") + claveSistema +
           QStringLiteral("; @ParametroAdicional=") + parametro + QStringLiteral("; orvo@ ; @UsuarioLogeado = ") +
           usuarioSistema + QStringLiteral("; @Caja=") + caja + u';';
}

QString shortcutArguments(const QString& servidor, const QString& dbName, const QString& usuario) {
    // With no "@UsuarioLogeado" value, read takes the trimmed user as the application user.
    return QStringLiteral(" ; @server=") + servidor + QStringLiteral("; @dbname=") + dbName +
           QStringLiteral("; @usuario=") + usuario +
           QStringLiteral("; @Password=; @ParametroAdicional=; orvo@ ; @UsuarioLogeado = ; @Caja=;");
}

QString scheduledTaskArguments(const QString& servidor, const QString& dbName, const QString& usuario,
                               const QString& password, const QString& catalogo) {
    // No "@Caja" token is written, so read gives cash box "1"; the additional parameter reads back
    // as the catalogue followed by "|AUTOMATICO".
    return QStringLiteral(" @server=") + servidor + QStringLiteral("; @dbname=") + dbName +
           QStringLiteral(";@usuario=") + usuario + QStringLiteral("; @Password=") + password +
           QStringLiteral("; @ParametroAdicional=") + catalogo + QStringLiteral("|AUTOMATICO; orvo@  ");
}

QString catalogueEditorArguments(const QString& servidor, const QString& dbName, const QString& usuario,
                                 const QString& password, const QString& catalogo) {
    return QStringLiteral("@server=") + servidor + QStringLiteral("; @dbname=") + dbName +
           QStringLiteral(";@usuario=") + usuario + QStringLiteral("; @Password=") + password +
           QStringLiteral("; @ParametroAdicional=") + catalogo + QStringLiteral("|; orvo@");
}

QString iniFallbackLine(const QString& servidor, const QString& dbName, const QString& usuario,
                        const QString& password) {
    const ClsHerramientas& h = ClsHerramientas::instance();
    const QString bar = QStringLiteral("|");
    // The blanks after "=" are dropped again by read's trimming.
    return QStringLiteral("@server=") + h.Reemplazar(servidor, bar) + QStringLiteral("; @dbname= ") +
           h.Reemplazar(dbName, bar) + QStringLiteral("; @usuario= ") + h.Reemplazar(usuario, bar) +
           QStringLiteral("; @Password= ") + h.Reemplazar(password, bar) +
           QStringLiteral("; @ParametroAdicional=; @Caja=1;orvo@");
}

} // namespace ConnectionCommandLine
