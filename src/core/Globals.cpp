/*
 * Defines the session's process-wide variables with their start values. All of them are registered
 * with processstate in one call while the program starts.
 */
#include "Globals.h"

#include "platform/util/Seam.h"

QString gParametroAdicional;
QString gMenu;
int16_t gTimeOut = 45;
QString gUNegocio;
QString gCaja = QStringLiteral("1");
bool gUtilizarFechaDia = false;
FrequentSettings gSettings;
QString gProcessCommandLine;
QString gSeccionIni;
double gFlatToolbars = 0;
QString gHelpFilePath;
bool gUserIsAdministrator = false;

namespace {
// The one call lists each variable defined above; the flag is never read.
[[maybe_unused]] const bool entered =
    processstate::addVariables(gParametroAdicional, gMenu, gTimeOut, gUNegocio, gCaja, gUtilizarFechaDia, gSettings,
                               gProcessCommandLine, gSeccionIni, gFlatToolbars, gHelpFilePath, gUserIsAdministrator);
} // namespace
