/*
 * Binds a WebCommand to a Connection only when that connection is open; otherwise it throws an
 * ADODB.Command error, which the opening's step reports like any other failure.
 */
#include "WebCommand.h"

#include "platform/recordset/AdoError.h"
#include "platform/recordset/Connection.h"
#include "platform/util/RuntimeError.h"

void WebCommand::setActiveConnection(Connection& connection) {
    if (connection.state() != ado::StateOpen)
        throw RuntimeError(adoerr::InvalidConnection,
                           QStringLiteral("The connection cannot be used to perform this operation. It is either "
                                          "closed or invalid in this context."),
                           QStringLiteral("ADODB.Command"));
    m_connection = &connection;
}
