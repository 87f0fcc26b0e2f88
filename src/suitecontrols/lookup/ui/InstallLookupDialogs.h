#pragma once

/// Makes Lib_FrmCons3 and Lib_FrmCons3Tree the dialogs of the program's lookups.
void installLookupDialogs();
