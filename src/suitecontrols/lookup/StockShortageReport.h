#pragma once

#include <QString>

class DB_Dll;

/// F12 on an article lookup: reports an article as a stock shortage. Asks the operator first; on Yes writes
/// the article's row to the shortage table with the session's user (the application's logged-in user, or
/// the database user when there is none) and the current moment. A blank code has nothing to report and
/// asks nothing. A row the server refuses is not written: the operator is told through the program's error
/// box (routine "Form_KeyDown") and the error log keeps it.
void reportStockShortage(DB_Dll& db, const QString& code, const QString& description);
