#pragma once

#include "platform/recordset/Backend.h"
#include "platform/recordset/Errors.h"

#include <QString>
#include <memory>

/// The state of a Connection, shared with the recordsets opened on it so they can write rows back.
struct ConnectionCore {
    std::unique_ptr<Backend> backend; ///< set while open
    Errors errors;
    QString connectionString;
    BackendKind kind = BackendKind::None;
    int connectionTimeout = 15;
    int commandTimeout = 30;
    int cursorLocation = 2;
    long isolationLevel = 4096;
    QString defaultDatabase;
    bool inTransaction = false;

    bool isOpen() const { return backend != nullptr; }
    /// Raises 3704 (as ADO does for a closed object) when the connection is not open.
    void requireOpen();
    /// Records the failure's errors in the collection and raises RuntimeError for the first one.
    [[noreturn]] void raise(const DbFailure& failure);
    /// Records a layer error (number, description) and raises it.
    [[noreturn]] void raise(int32_t number, const QString& description);
    /// The same with ADO's own text for the number.
    [[noreturn]] void raise(int32_t number) { raise(number, adoerr::message(number)); }
};
