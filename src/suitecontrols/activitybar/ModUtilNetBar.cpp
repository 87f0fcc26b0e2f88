/*
 * Works out the activity bar's style number from the suite's settings file and the current user,
 * database and computer. The identity comes from environment variables, the ClsEquipo session
 * helpers and the program's command line, which tests can replace through setCommandLine.
 * ObtenerEstiloBarra fills in the user and database, asks BuscarSeccionEstilo for a section with a
 * usable "Styles" value, and falls back to ClsIni and then a per-database section. It then maps
 * the stored code through MapearEstilo. Every lookup loads the file anew through IniFile.
 */
#include "ModUtilNetBar.h"

#include "platform/korvex/ClsEquipo.h"
#include "platform/korvex/ClsIni.h"
#include "platform/util/IniFile.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

#include <QCoreApplication>
#include <QStringList>
#include <cmath>

namespace ModUtilNetBar {

namespace {

// Function-local static that holds the test override; nullopt means the real arguments are used.
std::optional<QString>& commandLineOverride() {
    static std::optional<QString> line;
    return line;
}

QString env(const char* name) {
    return vb::trim(qEnvironmentVariable(name));
}

// Upper-cased to match the upper-cased user and database parts of the candidate section names.
QString computerName() {
    QString c = env("COMPUTERNAME");
    if (c.isEmpty())
        c = vb::trim(ClsEquipo::instance().NombreEquipo());
    return vb::upper(c);
}

// A stored number read the way the suite reads one: its numeric prefix, rounded half to even.
double wholeNumber(const QString& text) {
    return std::nearbyint(vb::val(text));
}

} // namespace

QString commandLine() {
    if (commandLineOverride())
        return *commandLineOverride();
    // Without an application object there are no arguments to read.
    if (!QCoreApplication::instance())
        return QString();
    // The first argument, the program itself, is dropped.
    return QCoreApplication::arguments().mid(1).join(u' ');
}

void setCommandLine(std::optional<QString> line) {
    commandLineOverride() = std::move(line);
}

int16_t MapearEstilo(int code) {
    switch (code) {
    case 0:
        return 1;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    default:
        return 2;
    }
}

QString NormalizarCarpeta(const QString& path) {
    QString p = paths::toUnixPath(vb::trim(path));
    if (p.isEmpty())
        return p;
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

QString RutaIni(const QString& file) {
    const QString name = vb::trim(file);
    if (name.isEmpty())
        return name;
    // Only a name with no "\" or "/" is looked up in the program folder; anything else is taken as
    // a path.
    if (!name.contains(u'\\') && !name.contains(u'/'))
        return paths::findCaseBlind(NormalizarCarpeta(paths::programFolder()), name);
    return paths::toUnixPath(name);
}

QString LeerIni(const QString& file, const QString& section, const QString& key, const QString& def) {
    const QString path = RutaIni(file);
    if (path.isEmpty())
        return def;
    IniFile ini;
    if (!ini.load(path))
        return def;
    const std::optional<QString> v = ini.value(section, key);
    // An empty value counts as missing, so "key=" gives the default.
    if (!v || v->isEmpty())
        return def;
    return *v;
}

QString BuscarSeccionStyles(const QString& file) {
    const QString path = RutaIni(file);
    if (path.isEmpty())
        return QString();
    IniFile ini;
    if (!ini.load(path))
        return QString();
    for (const QString& name : ini.sections()) {
        // The last six characters are compared in upper case, so "USRStyles" matches; the first
        // name in the section list wins.
        if (vb::upper(vb::right(name, 6)) == u"STYLES")
            return name;
    }
    return QString();
}

int16_t LeerNumeroEstilo(const QString& file, const QString& section) {
    if (vb::trim(section).isEmpty())
        return -1;
    // A section without the key (or with it empty) does not answer; text that is no number reads as 0.
    const QString value = vb::trim(LeerIni(file, section, QStringLiteral("Styles"), QString()));
    if (value.isEmpty())
        return -1;
    const double n = wholeNumber(value);
    // The 0..99 range keeps the value within int16_t before the cast.
    if (n < 0 || n > 99)
        return -1;
    return static_cast<int16_t>(n);
}

QString BuscarSeccionEstilo(const QString& file, const QString& user, const QString& database) {
    const QString u = vb::upper(vb::trim(user));
    const QString d = vb::upper(vb::trim(database));
    const QString c = computerName();
    // For user USR, database DB and computer PC the candidates run: USRStyles, PC|USRStyles,
    // USR_DBStyles, PC|USR_DBStyles, DB_DBStyles. A part that is empty removes every candidate
    // that needs it.
    QStringList candidates;
    if (!u.isEmpty())
        candidates << u + QStringLiteral("Styles");
    if (!u.isEmpty() && !c.isEmpty())
        candidates << c + u'|' + u + QStringLiteral("Styles");
    if (!u.isEmpty() && !d.isEmpty())
        candidates << u + u'_' + d + QStringLiteral("Styles");
    if (!u.isEmpty() && !d.isEmpty() && !c.isEmpty())
        candidates << c + u'|' + u + u'_' + d + QStringLiteral("Styles");
    if (!d.isEmpty())
        candidates << d + u'_' + d + QStringLiteral("Styles");
    // The first candidate whose value reads as 0..99 wins; otherwise any section ending in
    // "Styles" is used.
    for (const QString& s : candidates) {
        if (LeerNumeroEstilo(file, s) >= 0)
            return s;
    }
    return BuscarSeccionStyles(file);
}

int16_t ObtenerEstiloBarra(const QString& user, const QString& database) {
    const QString file = QString::fromLatin1(IniFileName);
    QString u = vb::upper(vb::trim(user));
    // Empty arguments stand for the current user and database.
    if (u.isEmpty())
        u = vb::upper(UsuarioActual());
    QString d = vb::upper(vb::trim(database));
    if (d.isEmpty())
        d = vb::upper(BaseDeDatosActual());

    QString value;
    const QString section = BuscarSeccionEstilo(file, u, d);
    if (!section.isEmpty())
        value = vb::trim(LeerIni(file, section, QStringLiteral("Styles"), QString()));
    // Without an entry of its own the logged-on user reads "0", so a user with no style gets style 1.
    if (value.isEmpty())
        value = ClsIni::instance().ObtenerValorIni(
            file, vb::upper(ClsEquipo::instance().NombreUsuarioSesion()) + QStringLiteral("Styles"),
            QStringLiteral("Styles"), QStringLiteral("0"));
    if (value.isEmpty())
        value = vb::trim(LeerIni(file, QStringLiteral("UtilNetBar_") + d, QStringLiteral("Estilo"), QString()));
    // Last resort: code 4, which MapearEstilo turns into style 5.
    if (value.isEmpty())
        value = QStringLiteral("4");
    // A code too large for the style table is no code of it: style 2, like any other unknown code.
    const double n = wholeNumber(value);
    if (n < -32768 || n > 32767)
        return 2;
    return MapearEstilo(static_cast<int>(n));
}

QString UsuarioActual() {
    QString u = env("USERNAME");
    if (u.isEmpty())
        u = vb::trim(ClsEquipo::instance().NombreUsuarioSesion());
    if (u.isEmpty())
        u = QStringLiteral("DEFAULT");
    return u;
}

QString BaseDeDatosActual() {
    const QString fromLine = ParametroLineaComando(QStringLiteral("@dbname"));
    if (!fromLine.isEmpty())
        return fromLine;
    // The variables are checked in this order; the first non-empty trimmed value wins.
    for (const char* name : {"VTQ_DBNAME", "GDBNAME", "DBNAME"}) {
        const QString v = env(name);
        if (!v.isEmpty())
            return v;
    }
    return QStringLiteral("DEFAULT");
}

QString ParametroLineaComando(const QString& key) {
    const QString line = vb::trim(commandLine());
    if (line.isEmpty())
        return QString();
    const QString k = vb::trim(key);
    if (k.isEmpty())
        return QString();
    // vb::inStr is 1-based with 0 for not found. For "@dbname=DB" with key "@dbname", pos is 1,
    // and mid from 8 starts at the "=".
    const int pos = vb::inStr(line, k);
    if (pos == 0)
        return QString();
    const QString rest = vb::trim(vb::mid(line, pos + static_cast<int>(k.size())));
    if (!rest.startsWith(u'='))
        return QString();
    QString value = rest.mid(1);
    // The value ends at the first ";", so "@dbname=DB;x=1" gives DB. Quotes are removed only after
    // this cut.
    if (const qsizetype semi = value.indexOf(u';'); semi >= 0)
        value.truncate(semi);
    value = vb::trim(value);
    // Requiring at least two characters keeps a lone quote as it is.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return vb::trim(value);
}

} // namespace ModUtilNetBar
