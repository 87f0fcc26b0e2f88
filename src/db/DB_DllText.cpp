// Value quoting, ADO type-code tests and object-name helpers of DB_Dll.
#include "DB_Dll.h"

#include "db/SqlQuoting.h"

#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/ConnectionText.h"
#include "platform/util/TextRules.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Builds the error without throwing it; the callers throw it.
RuntimeError invalidArgument() {
    return RuntimeError(errnum::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
}

bool codeIn(const Variant& Qtype, std::initializer_list<int> codes) {
    if (Qtype.isNull())
        return false;
    const double code = Qtype.toDouble();
    return std::any_of(codes.begin(), codes.end(), [code](int c) { return code == c; });
}

} // namespace

SqlDialect DB_Dll::connectionDialect() const {
    // What the connection speaks to, from its provider or driver (or, once open, from the server
    // itself); never a word found somewhere in the text, where a password or database name could
    // put it.
    BackendKind kind = BackendKind::None;
    if (m_cnn && m_cnn->state() == ado::StateOpen)
        kind = m_cnn->backendKind();
    else if (!gConnString.isEmpty())
        kind = ConnectionText::translate(gConnString).kind;
    else if (m_cnn)
        kind = m_cnn->backendKind();
    // Every kind other than Oracle and MySql, including None, falls back to the SQL Server
    // dialect.
    switch (kind) {
    case BackendKind::Oracle:
        return SqlDialect::Oracle;
    case BackendKind::MySql:
        return SqlDialect::MySql;
    default:
        return SqlDialect::SqlServer;
    }
}

QString DB_Dll::SQLValue(const Variant& valor, const QString& Tipo, SqlDialect dialect) const {
    // Default is resolved through connectionDialect at each call, so the quoting follows the
    // connection as it stands then.
    return sqlValue(valor, Tipo, dialect == SqlDialect::Default ? connectionDialect() : dialect);
}

QString DB_Dll::SQLValue2(const Variant& valor, const QString& Tipo, SqlDialect dialect) const {
    return SQLValue(valor, Tipo, dialect);
}

bool DB_Dll::adodate(const Variant& Qtype) const {
    return codeIn(Qtype, {7, 64, 133, 134, 135, 137});
}
bool DB_Dll::ADOText(const Variant& Qtype) const {
    return codeIn(Qtype, {8, 129, 130, 200, 201, 202, 203});
}
bool DB_Dll::ADONumeric(const Variant& Qtype) const {
    return codeIn(Qtype, {2, 3, 4, 5, 14, 16, 17, 18, 19, 20, 21, 131});
}
bool DB_Dll::ADOCurrency(const Variant& Qtype) const {
    return codeIn(Qtype, {6});
}
bool DB_Dll::ADOBoolean(const Variant& Qtype) const {
    return codeIn(Qtype, {11});
}

QString DB_Dll::ADOComilla(const Variant& Qtype) const {
    // For example, a type code of 8 or 135 gives a single quote, while 3 gives an empty string.
    return adodate(Qtype) || ADOText(Qtype) ? QStringLiteral("'") : QString();
}

QString DB_Dll::AddBrackets(const QString& rObjName) const {
    // A name with a space gets brackets unless it already starts with one. "Mi Tabla" becomes "[Mi
    // Tabla]".
    if (rObjName.contains(u' ') && !rObjName.startsWith(u'['))
        return u'[' + rObjName + u']';
    return rObjName;
}

QString DB_Dll::StripBrackets(const QString& rsObjName) const {
    if (!rsObjName.startsWith(u'['))
        return rsObjName;
    // A lone "[" raises invalid-argument. "[abc]" returns "abc", with the last character dropped
    // whatever it is.
    if (rsObjName.size() < 2)
        throw invalidArgument();
    return rsObjName.mid(1, rsObjName.size() - 2);
}

QString DB_Dll::StripConnect(const QString& rsTblName) const {
    const int at = vb::inStr(rsTblName, QStringLiteral("->"));
    if (at == 0)
        return rsTblName;
    // A name that begins with "->" raises invalid-argument. With no arrow, the name comes back
    // unchanged.
    if (at < 2)
        throw invalidArgument();
    return vb::left(rsTblName, at - 2);
}

// Changes the argument in place as well as returning it. "dbo.Tabla" becomes "Tabla", and only the
// text up to the first dot is cut.
QString DB_Dll::StripOwner(QString& rsTblName) const {
    const int at = vb::inStr(rsTblName, QStringLiteral("."));
    if (at > 0)
        rsTblName = vb::mid(rsTblName, at + 1);
    return rsTblName;
}

// With one dot, part 0 returns the text before it and any other part the text after it. With two
// or more dots, the name is cut after its first dot in place, so "a.b.c" becomes "b.c".
QString DB_Dll::stSTF(QString& rsName, int16_t rnPart) const {
    const qsizetype dots = rsName.count(u'.');
    if (dots == 0)
        return rsName;
    if (dots == 1) {
        const int at = vb::inStr(rsName, QStringLiteral("."));
        return rnPart == 0 ? vb::left(rsName, at - 1) : vb::mid(rsName, at + 1);
    }
    return StripOwner(rsName);
}

QString DB_Dll::StripFileName(const QString& rsFileName) const {
    // Paths from the ERP carry "\"; our own carry "/".
    const qsizetype at = std::max(rsFileName.lastIndexOf(u'\\'), rsFileName.lastIndexOf(u'/'));
    return at < 0 ? QString() : rsFileName.left(at);
}

void DB_Dll::QConsulta(const QString&, const Variant&, const QString&, const QString&, const QString&,
                       const Variant&) const {}

void DB_Dll::QGridConsulta(const QString&, const QString&, const QString&, const Variant&, const Variant&) const {}
