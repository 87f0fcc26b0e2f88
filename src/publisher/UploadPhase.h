#pragma once

#include <memory>

class UploadRun;
struct CatalogueUploadSettings;

/// What the run does after a phase.
enum class PhaseEnd {
    Continue, ///< go on with the next phase
    EndRun,   ///< stop the run here (outcome Left): e.g. the catalogue's old lines could not be deleted
};

/// One phase of the catalogue upload: it fills one web table (or a group of them) from the ERP through
/// the run's services (UploadRun), which show progress, ask about cancelling and handle errors. Leaving
/// and cancelling unwind from inside the phase as UploadRunEnded; a phase holds its transaction and ERP
/// rows in objects that release them on the way out (WebTableWriter, ErpRows).
class UploadPhase {
public:
    virtual ~UploadPhase() = default;
    virtual PhaseEnd run(UploadRun& run) = 0;
};

/// The phases EnviarCatalogoWeb calls, by the table they fill.
struct UploadPhases {
    std::shared_ptr<UploadPhase> cuentas;         ///< the shop account (catalogue runs)
    std::shared_ptr<UploadPhase> catalogosDelete; ///< the catalogue's old lines; EndRun when they stay
    std::shared_ptr<UploadPhase> catalogosLines;  ///< the catalogue's lines, last step of a catalogue run
    std::shared_ptr<UploadPhase> rubros;
    std::shared_ptr<UploadPhase> vendedores; ///< salespeople (full runs)
    std::shared_ptr<UploadPhase> clientes;
    std::shared_ptr<UploadPhase> articulos;
    std::shared_ptr<UploadPhase> precios;
};

/// The program's phases; the shop account's phase takes its settings and FTP account from `settings`.
UploadPhases standardUploadPhases(const CatalogueUploadSettings& settings);
