/*
 * Gives ADO's own message text for the few ADO error numbers the layer raises without a driver
 * text; every other number gets the generic "Unspecified error".
 */
#include "AdoError.h"

namespace adoerr {
// Only ten numbers have a text of their own: CommandText, Timeout, LoginFailed, ProviderNotFound
// and the other driver-mapped numbers all fall to the default, so a caller that has the driver's
// description should keep it rather than ask here.
QString message(int32_t number) {
    switch (number) {
    case ObjectClosed:
        return QStringLiteral("Operation is not allowed when the object is closed.");
    case ObjectOpen:
        return QStringLiteral("Operation is not allowed when the object is open.");
    case IllegalOperation:
        return QStringLiteral("Operation is not allowed in this context.");
    case NoCurrentRecord:
        return QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                              "operation requires a current record.");
    case NotUpdatable:
        return QStringLiteral("Current Recordset does not support updating. This may be a limitation of the "
                              "provider, or of the selected locktype.");
    case InvalidArgument:
        return QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict "
                              "with one another.");
    case InvalidConnection:
        return QStringLiteral("The connection cannot be used to perform this operation. It is either closed or "
                              "invalid in this context.");
    case ItemNotFound:
        return QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                              "ordinal.");
    case NotCapable:
        return QStringLiteral("Object or provider is not capable of performing requested operation.");
    case RowNotLocated:
        return QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was "
                              "last read.");
    default:
        return QStringLiteral("Unspecified error");
    }
}
} // namespace adoerr
