#pragma once

/// Makes the database layer's windows the real ones: frmReconectar for the reconnect loop.
void installDbWindows();
