#pragma once

/// Makes the application core's windows the real ones: the busy banner (gDisplay) shows Lbf_CtrlDisplay,
/// the progress window and corner notification are FrmMsg and FrmNotificacionRecepcioon, and every form
/// of the database layer takes the common look when it loads.
void installCoreWindows();
