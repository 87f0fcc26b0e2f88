#pragma once

#include "platform/util/Variant.h"

#include <QString>
#include <optional>

class DB_Dll;

// The reading and writing of one configuration row, shared by the configuration store of the ERP
// database and its twin in the statistics database.

/// The read statement of a key, upper-cased whole for the keys "[FECHA HASTA]" and "[FECHA DESDE]".
QString dateKeyRule(const QString& statement, const QString& key);

/// How a failed step of a read is answered.
enum class RetryPolicy {
    GiveUp,   ///< Retry leaves, as any answer but Ignore
    RunAgain, ///< Retry runs the failed step again (never in an unattended run)
};

/// Runs the read statement on the database object and returns the first row's value (" " and an
/// empty auxiliary value when there is no row; "1" for a blank "THEME"). A failing step shows the
/// error box named after `routine`; nullopt when the answer left the read.
std::optional<QString> readConfigValue(DB_Dll& db, const QString& statement, const QString& key, QString& aux,
                                       const QString& routine, RetryPolicy retry);

/// One row to store.
struct ConfigWrite {
    QString key;
    Variant value;
    QString aux;
    bool businessPolicy = false;
    QString group;
    bool trim = true;
    bool trimAuxAlways = false; ///< the auxiliary value is trimmed whatever `trim` says
    bool remove = false;        ///< delete the row found instead of storing
};

/// Opens the write statement on the database object's own connection and updates its first row, or
/// adds one (a delete of a missing row does nothing). Failing steps are skipped, each with a line in
/// the error log naming the routine, the key and the error. Returns whether every step succeeded.
bool writeConfigValue(DB_Dll& db, const QString& statement, const ConfigWrite& row, const QString& routine);
