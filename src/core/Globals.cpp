#include "Globals.h"

QString gParametroAdicional;
int16_t gTimeOut = 45;
QString gUNegocio;
bool gUtilizarFechaDia = false;
FrequentSettings gSettings;
