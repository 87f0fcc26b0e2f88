/*
 * Registers the list dialog's factory, then the tree dialog's.
 */
#include "InstallLookupDialogs.h"

#include "Lib_FrmCons3.h"
#include "Lib_FrmCons3Tree.h"

void installLookupDialogs() {
    installListLookupDialog();
    installTreeLookupDialog();
}
