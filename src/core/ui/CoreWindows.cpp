#include "CoreWindows.h"

#include "AplicarEstilo.h"
#include "FrmMsg.h"
#include "FrmNotificacionRecepcioon.h"
#include "Lbf_CtrlDisplay.h"

void installCoreWindows() {
    installFormStyling();
    installBusyBanner();
    ProgressWindow::setFactory([] { return std::make_unique<FrmMsgWindow>(); });
    NotificationWindow::setFactory([] { return std::make_unique<FrmNotificacionRecepcioonWindow>(); });
}
