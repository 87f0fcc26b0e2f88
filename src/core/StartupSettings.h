#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

/// Loads, once at start-up, the suite's frequently used settings into gSettings, gConfidencialidad and
/// gUtilizarFechaDia, the logged-in user's business unit (gUNegocio, "   1" when the user has none),
/// proforma flag and price classes, normalises the screen colours (storing defaults when both are
/// equal) and loads the company's IVA condition. `folder` is the program folder ending in "/". A step
/// that fails is skipped with a line in the error log.
void CfgMasUsadas(const QString& folder);

/// The company's legal data for a business unit: the unit's row of "v_ta_unidadNegocio" and its
/// per-unit keys first, the company-wide keys for whatever is still empty (the point of sale has no
/// fallback). Also sets gSettings' company IVA condition text and, when it is a number, its code.
/// Raises the first failure, with the outputs set so far.
void CargaDatosEmpresa(const QString& businessUnit, QString& companyName, QString& taxNumber, QString& activityStart,
                       QString& grossIncomeNumber, QString& ivaCondition, QString& pointOfSale, QString& address);

/// The database server's current date and time, to the second. With no row: the operation date
/// "FECHAOPERHASTA" when gUtilizarFechaDia and it is a date, else the local clock. When the statement
/// fails: the local clock, with a line in the error log.
QDateTime FechaServidor();

/// Executables (name without extension, any case) for which "CantidadDecimalesVentas" replaces
/// "CantidadDecimales". Empty in this program.
QStringList& salesDecimalsPrograms();
