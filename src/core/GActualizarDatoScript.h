#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

/// Runs a list of statements as one transaction on the ERP database: "BEGIN TRANSACTION ", the
/// non-blank statements each after a carriage return, then a separate "COMMIT TRANSACTION". When the
/// script or its commit draws server errors, the transaction is rolled back, `failed` is set,
/// `nativeError` is the native number of the first error, `errorText` holds one line per message
/// ("number : description", the closing notice of several left out), an AUX_ERR row is written and,
/// with `showMessage`, the messages are shown in a box titled "Aviso al Operador!".
///
/// A tolerated duplicate key (2627) or constraint conflict (547) is still rolled back and recorded,
/// but `errorText` then holds the server's description alone, the error row has no description and
/// no box is shown. `scriptText` receives the script as sent. A list of blank entries runs nothing.
void GActualizarDatoScript(const QStringList& statements, bool& failed, int32_t& nativeError, bool tolerateDuplicateKey,
                           bool tolerateConstraint, QString& scriptText, QString& errorText, bool showMessage);
