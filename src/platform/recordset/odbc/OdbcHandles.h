#pragma once

#include "platform/recordset/AdoError.h"
#include "platform/recordset/BackendKind.h"

#include <QString>
#include <memory>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <vector>

// The ODBC C handles, each in a unique_ptr with its named deleter, and the wide-text helpers of the ODBC
// backend's files.
namespace odbc {

struct EnvDeleter {
    void operator()(SQLHANDLE h) const noexcept { SQLFreeHandle(SQL_HANDLE_ENV, h); }
};
struct DbcDeleter {
    void operator()(SQLHANDLE h) const noexcept { SQLFreeHandle(SQL_HANDLE_DBC, h); }
};
struct StmtDeleter {
    void operator()(SQLHANDLE h) const noexcept { SQLFreeHandle(SQL_HANDLE_STMT, h); }
};
using EnvHandle = std::unique_ptr<void, EnvDeleter>;
using DbcHandle = std::unique_ptr<void, DbcDeleter>;
using StmtHandle = std::unique_ptr<void, StmtDeleter>;

inline bool ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

inline const SQLWCHAR* w(const QString& s) {
    return reinterpret_cast<const SQLWCHAR*>(s.utf16());
}
inline SQLWCHAR* wm(QString& s) {
    return reinterpret_cast<SQLWCHAR*>(s.data());
}
inline QString fromW(const SQLWCHAR* p, qsizetype chars) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), chars);
}

} // namespace odbc

/// One ODBC connection's handles, and what its diagnostics need: the driver's name, to say which one is
/// missing, and the password, which no message may show.
struct OdbcHandles {
    odbc::EnvHandle env;
    odbc::DbcHandle dbc;
    bool connected = false;
    QString password;
    QString driverName;

    ~OdbcHandles();
    /// The errors the driver reports for a failed call, mapped onto ADO's numbers. Informational records are
    /// left out, unless they are all there is (the driver manager reports a driver it cannot load that way).
    std::vector<AdoError> diagnostics(BackendKind kind, SQLSMALLINT type, SQLHANDLE h, bool connecting) const;
};
