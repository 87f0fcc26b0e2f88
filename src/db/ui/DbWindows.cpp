/*
 * Gives the reconnect window seam a factory that makes frmReconectarWindow adapters.
 */
#include "DbWindows.h"

#include "frmReconectar.h"

void installDbWindows() {
    ReconnectWindow::seam().setFactory([] { return std::make_unique<frmReconectarWindow>(); });
}
