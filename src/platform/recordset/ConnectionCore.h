#pragma once

#include "platform/recordset/Backend.h"
#include "platform/recordset/Errors.h"

#include <QString>
#include <memory>
#include <vector>

struct RowStreamState;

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
    /// The RowStreams open on the connection.
    std::vector<RowStreamState*> streams;

    bool isOpen() const { return backend != nullptr; }
    /// Raises 3704 (as ADO does for a closed object) when the connection is not open. Every use of the
    /// connection asks this first: streams still reading then make room (makeRoom).
    void requireOpen();
    /// Where the engine answers one statement at a time, the open streams read their remaining rows into
    /// memory, so that another statement can run.
    void makeRoom() noexcept;
    /// The open streams lose their rows' source: the backend is about to close.
    void dropStreams() noexcept;
    /// Records the failure's errors in the collection and raises RuntimeError for the first one.
    [[noreturn]] void raise(const DbFailure& failure);
    /// Records a layer error (number, description) and raises it.
    [[noreturn]] void raise(int32_t number, const QString& description);
    /// The same with ADO's own text for the number.
    [[noreturn]] void raise(int32_t number) { raise(number, adoerr::message(number)); }
};
