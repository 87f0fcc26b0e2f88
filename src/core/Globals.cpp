#include "Globals.h"

#include "platform/util/Seam.h"

QString gParametroAdicional;
int16_t gTimeOut = 45;
QString gUNegocio;
QString gCaja = QStringLiteral("1");
bool gUtilizarFechaDia = false;
FrequentSettings gSettings;

namespace {
[[maybe_unused]] const bool entered =
    processstate::addVariables(gParametroAdicional, gTimeOut, gUNegocio, gCaja, gUtilizarFechaDia, gSettings);
} // namespace
