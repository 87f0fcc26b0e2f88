#pragma once

#include <QString>

/// What the code search reads for the table it serves. The three column and condition texts are kept
/// from one table to the next: a table the map does not know keeps the columns of the one before.
struct SearchColumns {
    QString tabla;            ///< the table, view or FROM source searched (`Tabla`)
    QString campoCodigo;      ///< the code column (`CampoCodigo`)
    QString campoDescripcion; ///< the description column; for vehicles a comma-separated list (`CampoDescripcion`)
    QString condicionExtra;   ///< appended after the LIKE test of the search (`CondicionExtra`)
};

/// How a table name was taken by the column map.
struct ColumnChoice {
    bool searchable = false;          ///< the table can be searched
    bool articlesRefused = false;     ///< article search is disabled: the choice stops at once
    bool openCalendar = false;        ///< "FECHA": the month calendar stands in for the list
    bool salesmanRestriction = false; ///< clients and suppliers: narrow to the user's salesman
};

/// The per-table map of code and description columns of the code search control.
class ColumnMap {
public:
    /// Chooses the columns for `tableName` as the host passed it. The name may be rewritten for the
    /// caller (e.g. "TC" becomes "TA_COMPROBANTES"); `columns` is updated in place. The telephone table
    /// "VT_CLIENTES_TEL" becomes `telephoneSource` (SearchStatements::telephoneSource).
    static ColumnChoice choose(QString& tableName, SearchColumns& columns, bool articlesDisabled,
                               const QString& telephoneSource);

    /// "ID" followed by what follows the first `prefix` in `name` (letter case ignored, the name's own
    /// letter case kept), without one final "S" when `dropFinalS`.
    static QString derivedCode(const QString& name, const QString& prefix, bool dropFinalS = true);
    /// "ID" followed by `name` from its 1-based character `from`, without one final "S" when `dropFinalS`.
    static QString derivedCodeFrom(const QString& name, int from, bool dropFinalS = true);
};
