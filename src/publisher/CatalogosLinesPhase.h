#pragma once

#include "platform/util/Currency.h"
#include "platform/util/Variant.h"
#include "publisher/UploadPhase.h"

#include <QHash>
#include <QString>
#include <optional>

class SalePrices;

/// Sends the catalogue's lines (V_MV_INSERT of the catalogue number, with each article's description
/// and category) to the web table catalogos: validity, prices and the discount of the line's price from
/// the price list's sale price. Progress on the calling window ("INSERTANDO ARTICULO", "Leidos: p de n").
class CatalogosLinesPhase : public UploadPhase {
public:
    /// `priceClass`: the sale prices' column (ClasePrecioVenta) as the upload's caller read it.
    explicit CatalogosLinesPhase(QString priceClass = QString()) : m_priceClass(std::move(priceClass)) {}
    PhaseEnd run(UploadRun& run) override;

    /// The ERP query of the catalogue's lines.
    static QString query(const QString& catalogue);
    /// The lists the catalogue's lines name, with the number of lines of each (IDLISTA, n), from V_MV_INSERT.
    static QString listsQuery(const QString& catalogue);
    /// The percentage by which `price` is below `salePrice` (negative when above it), to four decimals;
    /// 0 when there is no sale price.
    static Currency discount(Currency price, Currency salePrice);
    /// The taxes of every sale price of a list, read at once (readListTaxes).
    struct ListTaxes {
        struct Entry {
            QString code;  ///< the list's code, its blanks trimmed as the database trims them
            Variant taxes; ///< Impuestos read through ValorCampo, as text
            int rows = 0;  ///< rows of the list under the same loose key
        };
        QHash<QString, Entry> byLooseKey; ///< by SalePrices::looseKey of the code
        /// The article's taxes as the lookup by the trimmed code would give them, where the list's rows settle
        /// them for certain: the empty text when no row comes near the code, the row's when exactly one spells it
        /// like the article. Nothing when the database must be asked (see SalePrices on the collation).
        std::optional<Variant> find(const QString& article) const;
    };
    /// The sale price a line's discount is measured against: the list's sale price of the article (from
    /// `prices`), plus its taxes when prices are published with them and the line names a list.
    /// `listTaxes`, when given, holds the list's taxes read at once; an article they do not settle is looked up
    /// on its own. Raises when a lookup fails (see ObtenerPrecioVenta).
    static Currency salePrice(SalePrices& prices, const QString& article, const QString& list, bool finalPrices,
                              const ListTaxes* listTaxes = nullptr);
    /// The second half of salePrice: `price` plus the article's taxes in the list when prices are published with
    /// them and the line names a list. Raises when the taxes cannot be read.
    static Currency withTaxes(Currency price, const QString& article, const QString& list, bool finalPrices,
                              const ListTaxes* listTaxes = nullptr);
    /// The taxes of every sale price of the list. False when the read fails.
    static bool readListTaxes(const QString& list, ListTaxes& taxes);

private:
    QString m_priceClass;
};
