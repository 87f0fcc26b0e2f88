/*
 * Points the core's styling, busy banner, progress window and notification at their Qt windows by
 * installing each one's factory.
 */
#include "CoreWindows.h"

#include "AplicarEstilo.h"
#include "FrmMsg.h"
#include "FrmNotificacionRecepcioon.h"
#include "Lbf_CtrlDisplay.h"

void installCoreWindows() {
    installFormStyling();
    installBusyBanner();
    ProgressWindow::seam().setFactory([] { return std::make_unique<FrmMsgWindow>(); });
    NotificationWindow::seam().setFactory([] { return std::make_unique<FrmNotificacionRecepcioonWindow>(); });
}
