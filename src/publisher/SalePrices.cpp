#include "SalePrices.h"

#include "ErpRows.h"
#include "ObtenerPrecioVenta.h"
#include "WebLiterals.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/TextRules.h"

SalePrices::SalePrices(const QString& priceClass) : m_class(priceClass) {}

QString SalePrices::looseKey(const QString& code) {
    const QString trimmed = vb::trim(code);
    bool ascii = true;
    for (const QChar c : trimmed)
        ascii = ascii && c.unicode() < 128;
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

const SalePrices::ListPrices& SalePrices::list(const QString& paddedList, int column) {
    auto known = m_lists.constFind(paddedList);
    if (known != m_lists.constEnd())
        return *known;
    QString sql = QStringLiteral("SELECT IDARTICULO, PRECIO") + QString::number(column) +
                  QStringLiteral(" AS VENTA FROM VT_MA_PRECIOS_ARTICULOS WHERE IDLISTA=") + erpText(paddedList) +
                  QStringLiteral(" AND TIPOLISTA='V'");
    Recordset rs;
    gDB().AbrirRecordset(sql, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
    if (rs.state() != ado::StateOpen)
        raiseErpReadFailure(QStringLiteral("ObtenerPrecioVenta"),
                            QStringLiteral("el precio de venta (VT_MA_PRECIOS_ARTICULOS.PRECIO") +
                                QString::number(column) + u')');
    ListPrices prices;
    for (; !rs.eof(); rs.moveNext()) {
        const Variant stored = rs.field(0).value();
        // A Null code matches no article.
        if (stored.isNull())
            continue;
        const QString text = vb::rtrim(stored.toString());
        Candidate& c = prices[looseKey(text)];
        if (++c.rows == 1) {
            c.code = text;
            c.venta = rs.field(1).value();
        }
    }
    return *m_lists.insert(paddedList, std::move(prices));
}

Currency SalePrices::price(const QString& article, const QString& list) {
    const ClsHerramientas& tools = ClsHerramientas::instance();
    if (vb::trim(list) == u"||||")
        return Currency();
    const int column = salePriceColumn(m_class);
    const QString code = vb::rtrim(tools.AjustarAncho(article, 25));
    const ListPrices& prices = this->list(tools.AjustarAncho(list, 4), column);
    const auto near = prices.constFind(looseKey(code));
    if (near == prices.constEnd())
        return Currency();
    if (near->rows == 1 && near->code == code)
        return tools.ValorNumerico(valueText(near->venta));
    return ObtenerPrecioVenta(article, list, m_class);
}
