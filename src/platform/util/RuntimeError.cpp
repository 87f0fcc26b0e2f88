/*
 * Builds run-time errors whose message reads "(number) description", keeping the ErrorInfo for
 * handlers.
 */
#include "RuntimeError.h"

RuntimeError::RuntimeError(int32_t number, const QString& description, const QString& source)
    : RuntimeError(ErrorInfo{number, description, source}) {}

RuntimeError::RuntimeError(ErrorInfo info)
    : std::runtime_error(QStringLiteral("(%1) %2").arg(info.number).arg(info.description).toStdString()),
      m_info(std::move(info)) {}
