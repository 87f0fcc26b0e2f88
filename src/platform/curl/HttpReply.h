#pragma once

#include "HttpRequest.h"

#include <QByteArray>
#include <QString>
#include <vector>

/// The server's answer, whatever its status: 404, 428 or 500 are replies too.
struct HttpReply {
    long status = 0;
    QString statusText;              ///< the reason phrase of the status line ("OK", "Not Found")
    std::vector<HttpHeader> headers; ///< of the final answer, in the order received
    QByteArray body;                 ///< empty for a download, whose body went to its file

    /// The first header of that name (letter case ignored); empty when absent.
    QByteArray header(const QByteArray& name) const;
    /// The body as text, decoded by the charset of its "Content-Type", else as UTF-8.
    QString text() const;
};
