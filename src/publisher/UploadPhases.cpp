#include "ArticulosPhase.h"
#include "ClientesPhase.h"
#include "PreciosPhase.h"
#include "RubrosPhase.h"
#include "UploadPhase.h"

namespace {

/// Stands for a phase this version does not send yet (the shop account, the catalogue's lines, the
/// salespeople): the run goes on without it.
class PhaseNotBuilt : public UploadPhase {
public:
    PhaseEnd run(UploadRun&) override { return PhaseEnd::Continue; }
};

} // namespace

UploadPhases standardUploadPhases() {
    UploadPhases p;
    auto notBuilt = std::make_shared<PhaseNotBuilt>();
    p.cuentas = notBuilt;
    p.catalogosDelete = notBuilt;
    p.catalogosLines = notBuilt;
    p.vendedores = notBuilt;
    p.rubros = std::make_shared<RubrosPhase>();
    p.clientes = std::make_shared<ClientesPhase>();
    p.articulos = std::make_shared<ArticulosPhase>();
    p.precios = std::make_shared<PreciosPhase>();
    return p;
}
