#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

/// The facts of a failed step as the program's error routines read them: number, description, source.
struct ErrorInfo {
    int32_t number = 0;
    QString description;
    QString source;
};

/// A run-time error raised to the caller, the way a failing statement of the original raised one.
/// Error handlers catch it, read its ErrorInfo and decide to retry, skip or leave.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int32_t number, const QString& description, const QString& source = QString());
    explicit RuntimeError(ErrorInfo info);

    const ErrorInfo& info() const noexcept { return m_info; }
    int32_t number() const noexcept { return m_info.number; }
    const QString& description() const noexcept { return m_info.description; }
    const QString& source() const noexcept { return m_info.source; }

private:
    ErrorInfo m_info;
};

/// Well-known run-time error numbers.
namespace errnum {
constexpr int32_t Overflow = 6;
constexpr int32_t SubscriptOutOfRange = 9;
constexpr int32_t TypeMismatch = 13;
constexpr int32_t InvalidProcedureCall = 5; // invalid argument
constexpr int32_t FileNotFound = 53;
constexpr int32_t PathNotFound = 76;
constexpr int32_t PermissionDenied = 70;
constexpr int32_t ObjectDefined1 = static_cast<int32_t>(0x80040001u);
} // namespace errnum
