#pragma once

#include <QString>

// Session state shared by the database class and the application core. The database class reads
// it (login check, per-user views); start-up and the login dialog fill it.

/// The logged-in application user.
extern QString gUsuarioSistema;
/// That user's password, as typed or decoded. Never logged or shown.
extern QString gClaveSistema;
/// The confidentiality setting: non-administrators read restricted views of every confidential
/// table, also in statements about MV_ASIENTOS. Off until the configuration says otherwise.
extern bool gConfidencialidad;
