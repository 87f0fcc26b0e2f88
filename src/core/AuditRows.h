#pragma once

#include <QString>
#include <cstdint>

/// Writes one action row into V_MV_CPTEACCIONES: voucher type (width 4), voucher number, complement
/// ("0" when empty, written back into the caller's variable), the action ('ER' with the error flag,
/// else 'A' with the first flag, else 'M' with the second, else 'B'), the server's date and time,
/// the user, the machine, the free text (at most 255 characters), the executable and
/// gParametroAdicional (padded to 255), an empty batch process and the account (at most 15
/// characters). Every value reaches the statement as a literal for the connected server, so quotes
/// in names and texts are data. Shows nothing; a failure is logged.
void RegistraAccionComprobante(const QString& voucherType, const QString& voucherNumber, QString& complement,
                               bool firstAction, bool secondAction, const QString& freeText, const QString& account,
                               bool error);

/// Writes one error row into AUX_ERR: process (the executable's name when empty, written back into
/// the caller's variable), the local time to the minute, the error number, the description padded
/// or cut to 250 characters, the statement, the machine and the user. Shows nothing; each failing
/// step is skipped and logged.
void RegistraErrorSQL(const QString& statement, QString& processName, int32_t errorNumber, const QString& description);
