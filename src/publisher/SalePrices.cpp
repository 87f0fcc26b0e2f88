/*
 * Caches sale prices by list for callers that price many articles. list reads a whole price list
 * once into a map keyed by a case- and accent-blind form of the article code. price answers from
 * that map and falls back to ObtenerPrecioVenta's single-row query when a key is shared by several
 * codes or the stored code differs from the one asked. The price class is checked once, on first
 * use, by column.
 */
#include "SalePrices.h"

#include "ErpRows.h"
#include "ObtenerPrecioVenta.h"
#include "WebLiterals.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/RowStream.h"
#include "platform/util/TextRules.h"

SalePrices::SalePrices(const QString& priceClass) : m_class(priceClass) {}

// Example: "Café " and "CAFE" both give "cafe". A code that matches only this way is still found,
// then settled by the database.
QString SalePrices::looseKey(const QString& code) {
    const QString trimmed = vb::trim(code);
    bool ascii = true;
    for (const QChar c : trimmed)
        ascii = ascii && c.unicode() < 128;
    // Plain ASCII needs no normalization; lower case is enough.
    if (ascii)
        return trimmed.toLower();
    // Accent-blind collations take "é" for "e": the marks go, then the case.
    const QString decomposed = trimmed.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category cat = c.category();
        if (cat != QChar::Mark_NonSpacing && cat != QChar::Mark_SpacingCombining && cat != QChar::Mark_Enclosing)
            out += c;
    }
    return out.toCaseFolded();
}

int SalePrices::column() {
    // 0 means not yet read; salePriceColumn never returns below 1. A throw leaves it 0, so every
    // later call raises again.
    if (m_column == 0)
        m_column = salePriceColumn(m_class);
    return m_column;
}

const SalePrices::ListPrices& SalePrices::list(const QString& paddedList) {
    auto known = m_lists.constFind(paddedList);
    if (known != m_lists.constEnd())
        return *known;
    const int priceColumn = column();
    QString sql = QStringLiteral("SELECT IDARTICULO, PRECIO") + QString::number(priceColumn) +
                  QStringLiteral(" AS VENTA FROM VT_MA_PRECIOS_ARTICULOS WHERE IDLISTA=") + erpText(paddedList) +
                  QStringLiteral(" AND TIPOLISTA='V'");
    // Read as it comes: a list may hold every article of the ERP.
    RowStream rows;
    if (!gDB().openRowStream(sql, rows))
        raiseErpReadFailure(QStringLiteral("ObtenerPrecioVenta"),
                            QStringLiteral("el precio de venta (VT_MA_PRECIOS_ARTICULOS.PRECIO") +
                                QString::number(priceColumn) + u')');
    ListPrices prices;
    while (rows.next()) {
        const Variant& stored = rows.value(0);
        // A Null code matches no article.
        if (stored.isNull())
            continue;
        const QString text = vb::rtrim(stored.toString());
        Candidate& c = prices[looseKey(text)];
        // Every row is counted under its key, but only the first row's code and price are kept.
        // More than one row marks a key the cache cannot answer.
        if (++c.rows == 1) {
            c.code = text;
            c.venta = rows.value(1);
        }
    }
    // The map is stored only after the whole read, so a failed read caches nothing for the list.
    return *m_lists.insert(paddedList, std::move(prices));
}

void SalePrices::readAhead(const QString& list) {
    if (vb::trim(list) != u"||||")
        this->list(ClsHerramientas::instance().AjustarAncho(list, 4));
}

Currency SalePrices::price(const QString& article, const QString& list) {
    const ClsHerramientas& tools = ClsHerramientas::instance();
    if (vb::trim(list) == u"||||")
        return Currency();
    // The class is checked before any list is read or looked up.
    column();
    const QString code = vb::rtrim(tools.AjustarAncho(article, 25));
    const ListPrices& prices = this->list(tools.AjustarAncho(list, 4));
    const auto near = prices.constFind(looseKey(code));
    if (near == prices.constEnd())
        return Currency();
    // Only a unique, exact match uses the cached price. Example: a cached "ABC" answers "ABC", but
    // "abc" shares its key with a different code and goes to the database.
    if (near->rows == 1 && near->code == code)
        return valueNumber(near->venta);
    // The fallback is given m_class, so it prices at the same class as the cache.
    return ObtenerPrecioVenta(article, list, m_class);
}
