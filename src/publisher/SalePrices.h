#pragma once

#include "platform/util/Currency.h"
#include "platform/util/Variant.h"

#include <QHash>
#include <QString>

/// The sale prices a catalogue's lines are measured against: ObtenerPrecioVenta for each line, at the price
/// class read once for the run, with each price list read whole the first time one of its articles is asked
/// for, instead of one query per line.
///
/// The database compares the codes by its own collation (letter case, and trailing blanks, ignored); a line
/// is priced from the list's rows only where that cannot matter: exactly one row of the list spells the
/// article's code like it, leaving aside letter case, accents and blanks, and that row holds the very code
/// ObtenerPrecioVenta asks for. A code no row of the list comes near has no sale price. Any other line (two
/// rows that may both match, or one that matches only by the collation's rules) is asked of the database as
/// ObtenerPrecioVenta asks it.
class SalePrices {
public:
    /// `priceClass`: ClasePrecioVenta as the setting stores it.
    explicit SalePrices(const QString& priceClass);

    /// ObtenerPrecioVenta(article, list) at the run's price class. Raises as it does: a class that names no
    /// column, or a list (or line) whose prices cannot be read; a list that could not be read is read again
    /// for the next line that asks for it.
    Currency price(const QString& article, const QString& list);
    /// Reads the list's sale prices now, unless they were read already or the list is "||||". Raises as price
    /// does.
    void readAhead(const QString& list);

    /// The key under which codes that the database may take for the same code meet: without leading and
    /// trailing blanks, letter case or accents.
    static QString looseKey(const QString& code);

private:
    struct Candidate {
        QString code; ///< the list's code as stored, without trailing blanks
        Variant venta;
        int rows = 0; ///< rows of the list under the same loose key
    };
    using ListPrices = QHash<QString, Candidate>;
    /// The list's rows by loose key; raises when they cannot be read.
    const ListPrices& list(const QString& paddedList);
    /// The column of the run's class; raises when the class names none.
    int column();

    QString m_class;
    int m_column = 0;                   ///< the class's column, once known to be one
    QHash<QString, ListPrices> m_lists; ///< by the list's code at the ERP's width
};
