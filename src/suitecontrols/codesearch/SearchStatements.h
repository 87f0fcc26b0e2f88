#pragma once

#include "platform/recordset/BackendKind.h"
#include "suitecontrols/codesearch/ColumnMap.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

/// How a new code is written into an addable table.
enum class InsertForm {
    CodeAndDescription, ///< code and description only
    PurchaseSaleTerm,   ///< a purchase/sale term: also days, use, top discount and the date it was recorded
    Maintenance,        ///< a maintenance item: also the account
};

/// The statements the code search control sends, in SQL Server's dialect with the blanks the ERP's own
/// tools use. Every value that reaches a statement is written as a literal escaped for `kind`: quotes
/// doubled everywhere, and for MySQL/MariaDB backslashes escaped too.
class SearchStatements {
public:
    /// `value` as the body of a quoted literal.
    static QString literal(const QString& value, BackendKind kind);
    /// `value` as the body of a quoted LIKE pattern: MySQL/MariaDB read a backslash as the pattern's own
    /// escape once the literal is read, so it is escaped for both.
    static QString likeLiteral(const QString& value, BackendKind kind);

    /// The search of at most 100 rows. `buscar` has its blanks already turned into "%". With a price list
    /// the articles of that list are searched whatever the table; "MA_MODELOS" lists its distinct names.
    /// The description column may be a comma-separated list: each of its columns is tested.
    static QString search(const SearchColumns& columns, const QString& buscar, const QString& idLista,
                          BackendKind kind);
    /// The description columns a search statement returns before its code column.
    static QStringList descriptionColumns(const SearchColumns& columns, const QString& idLista);

    /// The FROM source that lists client telephones and the telephones of account `cuenta`'s documents.
    static QString telephoneSource(const QString& cuenta, BackendKind kind);
    /// The user's row in ta_USUARIOS, for the salesman restriction.
    static QString userRow(const QString& usuario, BackendKind kind);
    /// The condition that narrows clients and suppliers to one salesman.
    static QString salesmanCondition(const QString& idVendedor, BackendKind kind);
    /// Whether `usuario` holds the task `tarea` in ta_tareas.
    static QString taskRight(const QString& tarea, const QString& usuario, BackendKind kind);

    /// A row whose description, without surrounding blanks, is `text`.
    static QString duplicate(const SearchColumns& columns, const QString& text, BackendKind kind);
    /// Every stored code of the table (the next code is worked out from them).
    static QString storedCodes(const SearchColumns& columns);
    /// The insert of a new code. `today` is written only by InsertForm::PurchaseSaleTerm.
    static QString insert(InsertForm form, const SearchColumns& columns, const QString& code,
                          const QString& description, const QString& cuenta, const QDate& today, BackendKind kind);
    /// A date without time of day, as every server reads it whatever its language settings.
    static QString dateLiteral(const QDate& date, BackendKind kind);

    /// Whether new codes of `tabla` get input rows (the purchase and sales reasons).
    static bool hasInputRows(const QString& tabla);
    /// The input row copied for a new reason of `tabla`: the first of the lowest reason code.
    static QString inputTemplate(const QString& tabla);
    /// The columns copied from the template row, in the order they are written.
    static QStringList inputCopiedColumns(const QString& tabla);
    /// The eight input rows of a new reason, one per VAT condition "   1" to "   8", as one batch whose
    /// statements each start on a new line. `values` holds the template's text for every copied column.
    static QString inputRows(const QString& tabla, const QString& code, const QStringList& values, BackendKind kind);
};
