#pragma once

#include "platform/util/Variant.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

// The catalogue's rows in the ERP table V_MV_INSERT: one per active article (or price-list line) priced
// above 0, with the price of the configured class. The upload engine reads them; the publication marks
// them finished (FINALIZADO 1) after the upload.

/// The list the rows come from: the catalogue number when it is not 0, else `listaPr` (GOUR_LISTAPR as
/// stored, a single blank when the key is missing).
QString catalogueListCode(int32_t catalogue, const QString& listaPr);
/// GOUR_ClasePr, or "1" when it is empty.
QString priceClass(const QString& stored);
/// The price column of a class: "precio1" to "precio8" for "1" to "8"; precio1 for any other class.
QString priceColumn(const QString& priceClass);
/// The source of the rows: the price list's lines (the code brought to the ERP's width of 4) when the
/// list code is not empty, else the active articles by category and description.
QString catalogueSourceQuery(const QString& listCode);

/// One row of the batch, its values as read.
struct CatalogueRow {
    QDateTime fecha; ///< the server's date and time, read once per build
    qlonglong idInsert = 0;
    QString idLista;
    Variant marca;
    Variant idArticulo;
    Variant descripcion;
    Variant costo;
    Variant precio;
};
/// The INSERT of the batch's rows, prepared once for the whole build: the row's values are "?" markers
/// (catalogueInsertValues), the columns every row shares are written in it.
QString catalogueInsertStatement();
/// The values of one row for catalogueInsertStatement, in its order: FECHACARGA and VigenciaDesde the
/// build's date and time (to the second), VigenciaHasta 31/12/9999, IdInsert, IdLista, marca, IdArticulo and
/// DescripcionArticulo (Null as ''), COSTO and PRECIO as texts with "." whatever the locale (Null COSTO as
/// ''). Texts lose the characters no database takes (a NUL in an ERP description); `droppedCharacters`,
/// when given, is set when one did.
std::vector<Variant> catalogueInsertValues(const CatalogueRow& row, bool* droppedCharacters = nullptr);

/// How a build ended. Failures (a Null price, a statement the ERP refused) raise RuntimeError after the
/// previous batch was put back.
enum class CatalogueBuild {
    Built,
    Cancelled, ///< the banner's cancel was pressed: the previous batch stays, and the cancel stays pending
};

struct CatalogueBuildResult {
    CatalogueBuild end = CatalogueBuild::Built;
    long rows = 0; ///< rows written
    QString title; ///< the title label's new text; empty when the source had no rows
};

/// Replaces the batch of catalogue `catalogue` in V_MV_INSERT in one ERP transaction, under the busy banner
/// "Preparando informacion" (left open for the caller; closed on a failure).
CatalogueBuildResult CrearCatalogo(int32_t catalogue);
