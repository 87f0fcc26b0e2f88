#pragma once

#include "db/SqlDialect.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class DB_Dll;

/// The statements of the lookups, in SQL Server's dialect with the blanks the suite's lookups have
/// always used, so that the text a server receives stays the one the ERP's people know. Every typed value
/// that reaches a statement is escaped for the server it goes to.
class LookupStatements {
public:
    // ---- the lookup class -------------------------------------------------------------------
    /// The caller's condition framed in parentheses: " (" + condition + ") " when, trimmed, it is longer
    /// than one character and does not begin with "(". A condition that begins with the word WHERE keeps
    /// that word in front of the parentheses (" WHERE (A = 1) ").
    static QString wrapCondition(const QString& where);
    /// The row cap of a composed statement from the setting "TopConsArt": its number, or 1000 when that
    /// is 0, negative, absent or no number.
    static int rowCap(const QString& topConsArt);

    /// A lookup definition as the definition file gives it, ready for a statement.
    struct Definition {
        QString table;   ///< the table or view to read
        QString columns; ///< the columns, comma-separated ("*" when the definition lists none)
    };
    /// The table and column list of a definition record's fields (untrimmed, "|"-framed columns).
    static Definition definition(const QString& tableField, const QString& columnsField);
    /// The definition's search column when the caller gave none: the first of several columns; nothing
    /// when the definition names a single column (it must then be configured).
    static std::optional<QString> definitionSearchColumn(const QString& columns);
    /// The default condition and table of the suite's well-known tables: clients and suppliers not
    /// withdrawn, articles not suspended (read from the article table itself). `condition` is changed only
    /// when it is blank; the article view becomes the article table in any case.
    static void applyTableDefaults(QString& table, QString& condition);
    /// The statement of a lookup defined in the definition file.
    static QString definitionStatement(int rowCap, const QString& columns, const QString& table,
                                       const QString& condition, const QString& campoBusqueda);

    /// Column lists of the tables whose columns are fixed: (columns with a trailing ",", search column).
    static std::optional<std::pair<QString, QString>> fixedColumns(const QString& table);
    /// The column list read from a table's fields, in reverse order, and the search column they give:
    /// descriptions win, identity and audit columns are left out (except in two tables that show them).
    /// `campoBusqueda` keeps its value unless a field takes its place.
    static QString scannedColumns(const QStringList& fieldNames, const QString& table, QString& campoBusqueda);
    /// The statement of a lookup built from a table's columns. Without a search column it has no ORDER BY.
    static QString defaultStatement(int rowCap, const QString& columns, const QString& table, const QString& where,
                                    const QString& campoBusqueda);
    /// The caller's own statement with the caller's condition, as the lookup class sends it. The article
    /// view is read from the article table. The condition goes where the statement's outer level lets it:
    /// after it, with WHERE, when the statement has neither an outer WHERE nor an ordering or grouping
    /// tail; otherwise before the tail, joined by AND to an outer WHERE (whose condition is put in
    /// parentheses when it holds an OR). `where` becomes " WHERE " + itself unless it begins with WHERE.
    static QString callerStatement(const QString& statement, QString& where);

    // ---- the list dialog --------------------------------------------------------------------
    /// The lookup's table: the word after the first "from" of the statement (empty when it has none).
    static QString tableOf(const QString& sql);

    /// The statement of a server search (F5) and what the dialog keeps of it.
    struct ServerSearch {
        QString sql;     ///< the new statement
        QString head;    ///< the statement without its ordering or grouping tail (what F5 adds to)
        QString tail;    ///< the ordering or grouping tail, put back after the new condition
        QString boxText; ///< the text the search box shows while the search runs
    };
    /// F5 in a search box of the list dialog: one more condition on the box's column. In contains mode
    /// (`contains`) the box's blanks become "%" and the text may stand anywhere; otherwise the column
    /// begins with the text, whose "*" become "%". "%" and "*" stay wildcards; quotes (and, for MySQL,
    /// backslashes) are escaped.
    static ServerSearch listServerSearch(const QString& sql, const QString& field, const QString& boxText,
                                         bool contains, SqlDialect dialect);
    /// F5 in the tree dialog's search box: descriptions holding the text.
    static ServerSearch treeServerSearch(const QString& sql, const QString& text, SqlDialect dialect);
    /// `text` as the body of a quoted LIKE pattern for `dialect`: quotes doubled and, for MySQL, where a
    /// backslash escapes both in the literal and in the pattern, a backslash matched as itself.
    static QString likeBody(const QString& text, SqlDialect dialect);

    /// The statement ordered by a date column when it has no ordering of its own.
    static QString orderedByDate(const QString& sql, const QString& column);

    /// The maintenance program of a lookup's table and the parameter it is started with.
    struct Maintenance {
        QString entry;
        QString parameter;
    };
    static Maintenance maintenanceProgram(const QString& tablaConsulta);

    /// The stock-shortage row of an article: the code padded to 25, every value a literal escaped for
    /// `db`'s connection and the moment in a form that server reads whatever its settings.
    static QString shortageInsert(const DB_Dll& db, const QDateTime& when, const QString& code,
                                  const QString& description, const QString& user);

    // ---- the tree dialog --------------------------------------------------------------------
    /// The family tree's statement: each family with the code of its parent ("relative").
    static QString familyStatement();
};
