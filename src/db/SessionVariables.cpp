#include "SessionVariables.h"

QString gUsuarioSistema;
QString gClaveSistema;
bool gConfidencialidad = false;
QString gCaja = QStringLiteral("1");
