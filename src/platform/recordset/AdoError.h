#pragma once

#include <QString>
#include <cstdint>

/// One entry of a connection's errors collection: what the driver said about a failed step, with the
/// number mapped onto the ADO / SQL Server numbers the program keys on.
struct AdoError {
    int32_t number = 0;      ///< ADO error number (e.g. 0x80040E14 for a rejected statement)
    QString description;     ///< the driver's text (never holds a password)
    QString sqlState;        ///< five-character SQLSTATE ("" when the source has none)
    int32_t nativeError = 0; ///< SQL Server native number; MariaDB/SQLite numbers mapped onto it where one exists
    QString source;          ///< who reported it ("MariaDB", "SQL Server", "SQLite", ...)
};

/// ADO error numbers the layer raises and maps onto.
namespace adoerr {
constexpr int32_t Unspecified = static_cast<int32_t>(0x80004005u);       ///< E_FAIL: provider failure, dropped link
constexpr int32_t CommandText = static_cast<int32_t>(0x80040E14u);       ///< error in the command text
constexpr int32_t NoSuchObject = static_cast<int32_t>(0x80040E37u);      ///< table or object does not exist
constexpr int32_t Integrity = static_cast<int32_t>(0x80040E2Fu);         ///< integrity (constraint) violation
constexpr int32_t DataOverflow = static_cast<int32_t>(0x80040E57u);      ///< value too long / out of range
constexpr int32_t CantConvert = static_cast<int32_t>(0x80040E07u);       ///< value cannot be converted
constexpr int32_t Timeout = static_cast<int32_t>(0x80040E31u);           ///< query time-out expired
constexpr int32_t LoginFailed = static_cast<int32_t>(0x80040E4Du);       ///< authentication failed
constexpr int32_t MultipleStep = static_cast<int32_t>(0x80040E21u);      ///< a value could not be used
constexpr int32_t BadConnectionText = static_cast<int32_t>(0x80040E73u); ///< malformed connection text
constexpr int32_t PermissionDenied = static_cast<int32_t>(0x80040E09u);  ///< the user may not do this
// A local database file's own faults: none of them is a dropped link, and reopening the file mends none.
constexpr int32_t FileDamaged = static_cast<int32_t>(0x80030109u);    ///< the file is damaged or no database
constexpr int32_t FileReadOnly = static_cast<int32_t>(0x80030013u);   ///< the file cannot be written
constexpr int32_t FileReadFault = static_cast<int32_t>(0x8003001Eu);  ///< reading the file failed
constexpr int32_t FileWriteFault = static_cast<int32_t>(0x8003001Du); ///< writing the file failed
constexpr int32_t DiskFull = static_cast<int32_t>(0x80030070u);       ///< no room left for the file
constexpr int32_t InvalidArgument = 3001;                             ///< arguments wrong or in conflict
constexpr int32_t NoCurrentRecord = 3021;                             ///< BOF or EOF is true
constexpr int32_t IllegalOperation = 3219;                            ///< not allowed in this context
constexpr int32_t NotUpdatable = 3251;                                ///< recordset does not support updating
constexpr int32_t ItemNotFound = 3265;                                ///< no such field name or ordinal
constexpr int32_t ObjectClosed = 3704;                                ///< object is closed
constexpr int32_t ObjectOpen = 3705;                                  ///< object is already open
constexpr int32_t ProviderNotFound = 3706;                            ///< provider cannot be found
constexpr int32_t InvalidConnection = 3709;                           ///< connection cannot be used
constexpr int32_t RowNotLocated = static_cast<int32_t>(0x80040E38u);  ///< the row to change is no longer there
constexpr int32_t NotCapable = static_cast<int32_t>(0x800A0CB3u);     ///< the provider cannot do this

/// SQL Server native numbers the program and its callers key on.
constexpr int32_t NativeLinkFailure = 11;     ///< general network error (dropped link)
constexpr int32_t NativeTruncation = 8152;    ///< string or binary data would be truncated
constexpr int32_t NativeDuplicateKey = 2627;  ///< unique/primary key violation
constexpr int32_t NativeReference = 547;      ///< foreign key / check constraint conflict
constexpr int32_t NativeNullNotAllowed = 515; ///< NULL into a NOT NULL column
constexpr int32_t NativeNoSuchObject = 208;   ///< invalid object name
constexpr int32_t NativeNoSuchColumn = 207;   ///< invalid column name
constexpr int32_t NativeSyntax = 102;         ///< incorrect syntax
constexpr int32_t NativeLoginFailed = 18456;  ///< login failed
constexpr int32_t NativeCannotOpenDb = 4060;  ///< cannot open database
constexpr int32_t NativeIoError = 823;        ///< the operating system failed a read or write of the data file
constexpr int32_t NativeDamaged = 824;        ///< the data read is not consistent (a damaged file)
constexpr int32_t NativeNoSpace = 1105;       ///< no room to allocate (the disk or file is full)
constexpr int32_t NativeReadOnlyDb = 3906;    ///< the database is read-only
constexpr int32_t NativePermission = 229;     ///< permission denied
constexpr int32_t NativeNoMemory = 701;       ///< not enough memory
constexpr int32_t NativeLockTimeout = 1222;   ///< lock request time-out
constexpr int32_t NativeConversion = 245;     ///< a value cannot be converted to the column's type

/// ADO's own text for one of its numbers above (ObjectClosed, NoCurrentRecord, ...).
QString message(int32_t number);

/// SQLSTATE of a statement whose link dropped while it ran: whether the server executed it is unknown.
constexpr const char* StateOutcomeUnknown = "08007";
} // namespace adoerr
