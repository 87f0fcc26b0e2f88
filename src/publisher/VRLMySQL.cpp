#include "VRLMySQL.h"

QString gRutaImagenes;
QString gFtpServidor;
QString gFtpUsuario;
QString gFtpClave;
