#pragma once

#include "CurlError.h"
#include "HttpReply.h"

#include <variant>

/// What a request gives: the server's reply (any status), or the error that kept one from coming.
class HttpResult {
public:
    HttpResult(HttpReply reply) : m_value(std::move(reply)) {}
    HttpResult(CurlError error) : m_value(std::move(error)) {}

    /// True when a reply came, whatever its status.
    bool ok() const { return std::holds_alternative<HttpReply>(m_value); }
    /// Only when ok().
    const HttpReply& reply() const { return std::get<HttpReply>(m_value); }
    /// Only when not ok().
    const CurlError& error() const { return std::get<CurlError>(m_value); }

private:
    std::variant<HttpReply, CurlError> m_value;
};
