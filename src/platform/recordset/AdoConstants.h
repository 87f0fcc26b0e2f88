#pragma once

#include <cstdint>

/// The numbers of the ADO enumerations the program passes and reads (cursor and lock types, states,
/// field data types, schema kinds, error numbers). Kept with their ADO meaning so callers can pass the
/// same numbers the original code passes.
namespace ado {

// ObjectStateEnum
constexpr int StateClosed = 0;
constexpr int StateOpen = 1;

// CursorTypeEnum
constexpr int OpenForwardOnly = 0;
constexpr int OpenKeyset = 1;
constexpr int OpenDynamic = 2;
constexpr int OpenStatic = 3;

// LockTypeEnum
constexpr int LockReadOnly = 1;
constexpr int LockPessimistic = 2;
constexpr int LockOptimistic = 3;
constexpr int LockBatchOptimistic = 4;

// CursorLocationEnum
constexpr int UseServer = 2;
constexpr int UseClient = 3;

// CommandTypeEnum and ExecuteOptionEnum
constexpr long CmdUnspecified = -1;
constexpr long CmdText = 1;
constexpr long CmdTable = 2;
constexpr long CmdStoredProc = 4;
constexpr long CmdUnknown = 8;
constexpr long CmdTableDirect = 512;
constexpr long ExecuteNoRecords = 128;

// EditModeEnum
constexpr int EditNone = 0;
constexpr int EditInProgress = 1;
constexpr int EditAdd = 2;

// IsolationLevelEnum
constexpr long XactReadUncommitted = 256;
constexpr long XactReadCommitted = 4096;
constexpr long XactRepeatableRead = 65536;
constexpr long XactSerializable = 1048576;

// SchemaEnum
constexpr int SchemaColumns = 4;
constexpr int SchemaTables = 20;

// DataTypeEnum
constexpr int adEmpty = 0;
constexpr int adSmallInt = 2;
constexpr int adInteger = 3;
constexpr int adSingle = 4;
constexpr int adDouble = 5;
constexpr int adCurrency = 6;
constexpr int adDate = 7;
constexpr int adBSTR = 8;
constexpr int adBoolean = 11;
constexpr int adVariant = 12;
constexpr int adDecimal = 14;
constexpr int adTinyInt = 16;
constexpr int adUnsignedTinyInt = 17;
constexpr int adUnsignedSmallInt = 18;
constexpr int adUnsignedInt = 19;
constexpr int adBigInt = 20;
constexpr int adUnsignedBigInt = 21;
constexpr int adGUID = 72;
constexpr int adBinary = 128;
constexpr int adChar = 129;
constexpr int adWChar = 130;
constexpr int adNumeric = 131;
constexpr int adDBDate = 133;
constexpr int adDBTime = 134;
constexpr int adDBTimeStamp = 135;
constexpr int adVarChar = 200;
constexpr int adLongVarChar = 201;
constexpr int adVarWChar = 202;
constexpr int adLongVarWChar = 203;
constexpr int adVarBinary = 204;
constexpr int adLongVarBinary = 205;

} // namespace ado
