/*
 * Gives bounds-checked access to a connection's errors, raising ItemNotFound for indexes outside 0
 * to count()-1.
 */
#include "Errors.h"

#include "platform/util/RuntimeError.h"

const AdoError& Errors::item(int i) const {
    if (i < 0 || i >= count())
        throw RuntimeError(adoerr::ItemNotFound, adoerr::message(adoerr::ItemNotFound), QStringLiteral("ADODB.Errors"));
    return m_items[static_cast<size_t>(i)];
}
