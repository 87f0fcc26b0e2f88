#include "SessionVariables.h"

QString gUsuarioSistema;
QString gClaveSistema;
bool gConfidencialidad = false;
