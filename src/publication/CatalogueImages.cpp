/*
 * Loads two per-article facts from the ERP, each in one forward-only, read-only query, and answers
 * lookups from in-memory hashes keyed by erpCodeKey. RelatedImages is filled by an explicit read()
 * and then queried through of(). ImageMarks reads itself on the first changed() call. Both skip
 * rows whose idarticulo is Null.
 */
#include "CatalogueImages.h"

#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/TextRules.h"

namespace {

// Field values pass through ClsHerramientas::ValorCampo before their text form is taken.
QString fieldText(const Variant& v) {
    return ClsHerramientas::instance().ValorCampo(v).toString();
}

} // namespace

QString erpCodeKey(const QString& code) {
    // Example: "ab12  " and "AB12" share a key. Leading blanks are kept, so callers trim them
    // where needed.
    return vb::rtrim(code).toCaseFolded();
}

void RelatedImages::read() {
    // Clearing first makes a second read() replace the lists rather than add to them.
    m_byCode.clear();
    QString query = QStringLiteral("SELECT idarticulo, Observaciones FROM V_MA_ARTICULOS_REL WHERE "
                                   "(observaciones='1' or observaciones='2' or observaciones='3')");
    Recordset rs;
    gDB().AbrirRecordset(query, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly);
    for (; rs.state() == ado::StateOpen && !rs.eof(); rs.moveNext()) {
        const Variant code = rs.value(QStringLiteral("idarticulo"));
        // A row without an article matches no catalogue line.
        if (code.isNull())
            continue;
        // Rows with the same code are appended in the order the query returns them.
        m_byCode[erpCodeKey(code.toString())] << vb::trim(fieldText(rs.value(QStringLiteral("Observaciones"))));
    }
}

QStringList RelatedImages::of(const QString& code) const {
    // A code with no related rows gives an empty list.
    return m_byCode.value(erpCodeKey(ClsHerramientas::instance().AjustarAncho(code, 25)));
}

bool ImageMarks::changed(const QString& name) {
    if (!m_read)
        read();
    const auto mark = m_byCode.constFind(erpCodeKey(vb::trim(name)));
    if (mark == m_byCode.constEnd())
        return true;
    // A set bit reads "1" (or "True", or "-1"); a Null mark reads empty.
    const QString& text = *mark;
    // Any other text, such as "0" or "False", means unchanged. A code that is not in the view
    // means changed.
    return text.isEmpty() || text == u'1' || text == QStringLiteral("-1") || vb::equals(text, QStringLiteral("True"));
}

void ImageMarks::read() {
    // Set before the query, so a read that opens nothing or finds no rows is not repeated. In that
    // case every name counts as changed.
    m_read = true;
    QString query = QStringLiteral("SELECT idarticulo, ModificoImagen FROM V_MA_ARTICULOS with(nolock)");
    Recordset rs;
    gDB().AbrirRecordset(query, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly);
    for (; rs.state() == ado::StateOpen && !rs.eof(); rs.moveNext()) {
        const Variant code = rs.value(QStringLiteral("idarticulo"));
        if (code.isNull())
            continue;
        // The first article of a code answers, as a lookup of that code would.
        const QString key = erpCodeKey(vb::trim(code.toString()));
        if (!m_byCode.contains(key))
            m_byCode.insert(key, fieldText(rs.value(QStringLiteral("ModificoImagen"))));
    }
}
