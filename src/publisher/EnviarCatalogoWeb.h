#pragma once

#include "publisher/CatalogueUploadSettings.h"
#include "publisher/UploadOutcome.h"
#include "publisher/UploadPhase.h"

#include <QString>

class UploadWindow;

/// The catalogue upload: clears web shop tables and fills them again from the ERP, each table as one
/// transaction, through gCnnMySQL (opened by AbrirConexionMySQL).
///
/// - `modo` "rubros", "clientes", "articulos" or "precios" (exact case): that phase alone, all rows,
///   progress on LblInfo(`indiceEtiqueta`).
/// - any other `modo` and a blank `catalogo`: the full run (rubros, vendedores, clientes, articulos,
///   precios); an empty `listaPrecios` is first set to the setting IDLISTA_ENVIAR_WEB.
/// - any other `modo` and a catalogue number: the catalogue run (the shop account, its logo sent with the
///   FTP account of `settings`, the catalogue's old lines deleted, its articles and their categories unless the
///   ERP holds the web store's row, its new lines). The account code, the image folders and the FTP account are
///   those of `settings`, which the caller read once: the run reads none of them from the stored settings.
/// An empty `modo` opens the busy banner ("Enviando informacion", cancellable) and leaves it open for
/// the caller. Runs to the same web shop take turns (WebPublicationLock).
///
/// The outcome says whether the rows reached the web: only Finished does. Leaving, cancelling and a lost
/// link keep the previous rows of the tables being written, as long as their engine rolls back; when a
/// table that cannot roll back had changed, the outcome is PartlyPublished instead. `report` (when given)
/// says what stayed on the web, table by table, and why the step that ended the run failed. A second call
/// while a run is in progress (the first lets events run) is refused with AlreadyRunning.
UploadOutcome EnviarCatalogoWeb(const QString& catalogo, UploadWindow* ventana, const QString& modo, int indiceEtiqueta,
                                QString& listaPrecios, const CatalogueUploadSettings& settings = {},
                                UploadReport* report = nullptr);
/// The same with the phases given (tests, and the phases other parts of the program provide).
UploadOutcome EnviarCatalogoWeb(const QString& catalogo, UploadWindow* ventana, const QString& modo, int indiceEtiqueta,
                                QString& listaPrecios, const UploadPhases& phases, UploadReport* report = nullptr);
