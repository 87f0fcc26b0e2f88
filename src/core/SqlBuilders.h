#pragma once

#include <QString>
#include <QStringList>
#include <vector>

/// One (column, value) pair of a statement being built; the value is already an SQL literal.
struct CampoSQL {
    QString Campo;
    QString Valor;
};

/// The column list the statement builders fill (one for the process, as callers share it).
extern std::vector<CampoSQL> gListaCamposSQL;

/// Adds one pair to gListaCamposSQL; `NuevaLista` starts the list afresh. The value is quoted by
/// gDB().SQLValue with the given kind ("'" text, "@" number, other: pasted); the text "NULL" (any
/// case) is a bare Null.
void AgregaCampoSQL(const QString& Campo, const QString& Valor, const QString& Tipo, bool NuevaLista);

/// Appends an UPDATE (Actualiza) or INSERT statement built from the column list to Sentencias,
/// followed by an empty entry. An update condition without "WHERE" gets " WHERE " in front (in the
/// caller's variable too). Without MantieneLista the column list becomes one empty entry.
void ArmaSentenciaSQL(std::vector<CampoSQL>& Campos, QStringList& Sentencias, const QString& Tabla, bool Actualiza,
                      QString& Condicion, bool MantieneLista);

/// Completes an INSERT the caller began: "(columns) VALUES (values)". VaciaLista empties the list.
void ArmaValuesSQL(QString& Sentencia, std::vector<CampoSQL>& Campos, bool VaciaLista);

/// The query with its TOP n turned into ROWNUM when gDB() is connected to Oracle; otherwise unchanged.
QString AdaptaSQL(const QString& Sentencia);
