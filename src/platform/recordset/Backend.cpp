/*
 * Holds the shared parts of the backend layer: the fixed column lists of ADO's tables and columns
 * schema rowsets, DbFailure's construction, the two parameter error records, and the default
 * behaviour of two Backend methods. callProcedure builds an ODBC call escape and runs it through
 * the backend's own execute. openRows, where a backend does not override it, runs execute once and
 * wraps the whole result in RowsInMemory, which hands each row out a single time.
 */
#include "Backend.h"

#include "platform/recordset/AdoConstants.h"

#include <QRegularExpression>

namespace {
// Every schema column gets the given type and a defined size of 128 when it is text (adVarWChar),
// else 4; precision and scale stay 0. For example TABLE_NAME gets 128 and ORDINAL_POSITION
// (adInteger) gets 4.
ColumnInfo named(const char* name, int type) {
    ColumnInfo c;
    c.name = QLatin1String(name);
    c.adoType = type;
    c.definedSize = type == ado::adVarWChar ? 128 : 4;
    return c;
}
} // namespace

std::vector<ColumnInfo> tablesSchemaColumns() {
    std::vector<ColumnInfo> out;
    // All nine columns are typed as text, the two DATE_ columns included.
    for (const char* n : {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "TABLE_GUID", "DESCRIPTION",
                          "TABLE_PROPID", "DATE_CREATED", "DATE_MODIFIED"})
        out.push_back(named(n, ado::adVarWChar));
    return out;
}

std::vector<ColumnInfo> columnsSchemaColumns() {
    // The order here is the order backends fill the row values in, so a change must be matched in
    // each backend's columns().
    const std::pair<const char*, int> defs[] = {
        {"TABLE_CATALOG", ado::adVarWChar},    {"TABLE_SCHEMA", ado::adVarWChar},
        {"TABLE_NAME", ado::adVarWChar},       {"COLUMN_NAME", ado::adVarWChar},
        {"ORDINAL_POSITION", ado::adInteger},  {"COLUMN_HASDEFAULT", ado::adBoolean},
        {"COLUMN_DEFAULT", ado::adVarWChar},   {"IS_NULLABLE", ado::adBoolean},
        {"DATA_TYPE", ado::adInteger},         {"CHARACTER_MAXIMUM_LENGTH", ado::adInteger},
        {"NUMERIC_PRECISION", ado::adInteger}, {"NUMERIC_SCALE", ado::adInteger}};
    std::vector<ColumnInfo> out;
    for (const auto& [n, t] : defs)
        out.push_back(named(n, t));
    return out;
}

// The exception's what() text is the first error's description, or "database failure" when the
// list is empty; every error is kept in errors either way.
DbFailure::DbFailure(std::vector<AdoError> e)
    : std::runtime_error(e.empty() ? std::string("database failure") : e.front().description.toStdString()),
      errors(std::move(e)) {}

DbFailure::DbFailure(AdoError e) : std::runtime_error(e.description.toStdString()), errors{std::move(e)} {}

ExecResult Backend::callProcedure(const QString& name, const std::vector<Variant>& params) {
    // The name is written into the call: only a plain (optionally schema-qualified) name is taken.
    static const QRegularExpression plain(
        QStringLiteral(R"(^[A-Za-z_@#][A-Za-z0-9_@#$]*(\.[A-Za-z_@#][A-Za-z0-9_@#$]*)?$)"));
    if (!plain.match(name).hasMatch()) {
        AdoError e;
        e.number = adoerr::CommandText;
        e.description = QStringLiteral("\"%1\" is not a procedure name.").arg(name);
        e.sqlState = QStringLiteral("42000");
        // Thrown before anything reaches the engine, as a syntax-class error (SQLSTATE 42000).
        throw DbFailure(e);
    }
    QString marks;
    // One marker per value, comma separated: three values give "?,?,?" and the text "{call
    // dbo.p(?,?,?)}"; no values give "{call dbo.p}" with no parentheses.
    for (size_t i = 0; i < params.size(); ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    return execute(QStringLiteral("{call ") + name + (params.empty() ? QString() : u'(' + marks + u')') + u'}', params);
}

AdoError markerCountError(int markers, size_t values, const QString& source) {
    AdoError e;
    e.number = adoerr::InvalidArgument;
    // SQLSTATE 07002 is the standard class for a count mismatch between markers and bound values.
    e.sqlState = QStringLiteral("07002");
    e.description =
        QStringLiteral("The statement has %1 parameter markers and %2 values were given.").arg(markers).arg(values);
    e.source = source;
    return e;
}

AdoError unsafeParameterError(size_t index, const QString& what, const QString& source) {
    AdoError e;
    e.number = adoerr::MultipleStep;
    // SQLSTATE 22018 marks a value that cannot be used as given; the index is shown as the caller
    // passes it (1-based).
    e.sqlState = QStringLiteral("22018");
    e.description = QStringLiteral("The text value of parameter %1 holds %2.").arg(index).arg(what);
    e.source = source;
    return e;
}

bool RowsInMemory::fetch(std::vector<Variant>& row) {
    // Once past the last row every further call returns false; m_next only grows.
    if (m_next >= m_rows.size())
        return false;
    // The row is moved out and its slot replaced by an empty vector, so memory held by rows
    // already read is released as reading proceeds.
    row = std::move(m_rows[m_next]);
    // What was handed out is not kept.
    m_rows[m_next++] = std::vector<Variant>();
    return true;
}

std::unique_ptr<RowSource> Backend::openRows(const QString& sql) {
    // The whole result is read before the first fetch, so this default gives no streaming; its
    // columns and rows are moved into the source.
    ExecResult result = execute(sql, {});
    return std::make_unique<RowsInMemory>(std::move(result.table.columns), std::move(result.table.rows));
}
