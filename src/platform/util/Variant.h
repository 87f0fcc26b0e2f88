#pragma once

#include "Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <variant>

/// A value as the program's records and settings carry it: Empty (never assigned), Null (a database
/// NULL, distinct from the empty text), or one typed value.
class Variant {
public:
    enum class Type { Empty, Null, Boolean, Integer, Double, Currency, Date, String, Bytes };
    struct NullTag {
        friend bool operator==(NullTag, NullTag) { return true; }
    };

    Variant() = default;
    Variant(NullTag) : m_value(NullTag{}) {}
    Variant(bool b) : m_value(b) {}
    Variant(int i) : m_value(static_cast<int64_t>(i)) {}
    Variant(long i) : m_value(static_cast<int64_t>(i)) {}
    Variant(long long i) : m_value(static_cast<int64_t>(i)) {}
    Variant(double d) : m_value(d) {}
    Variant(::Currency c) : m_value(c) {}
    Variant(const QDateTime& d) : m_value(d) {}
    Variant(const QString& s) : m_value(s) {}
    Variant(const char16_t* s) : m_value(QString::fromUtf16(s)) {}
    Variant(const char* s) : m_value(QString::fromUtf8(s)) {}
    Variant(const QByteArray& b) : m_value(b) {}

    static Variant null() { return Variant(NullTag{}); }

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNull() const { return type() == Type::Null; }
    /// Empty or Null: a value that converts to the empty text and to 0 where the program allows it.
    bool isMissing() const { return isEmpty() || isNull(); }
    bool isNumeric() const; ///< number types, and text that reads wholly as a number

    /// Text form. Empty and Null give the empty text; numbers use "." and no thousands separator;
    /// Booleans "True"/"False"; dates "dd/MM/yyyy" or "dd/MM/yyyy hh:mm:ss" when they carry a time.
    QString toString() const;
    /// CDbl: numbers, Booleans (-1/0), dates (serial days since 30/12/1899), numeric text.
    /// Empty gives 0; Null raises 94; non-numeric text raises 13.
    double toDouble() const;
    /// CCur: as toDouble, rounded half to even to four decimals (text is read exactly).
    ::Currency toCurrency() const;
    /// CInt: rounds half to even; outside -32768..32767 raises 6.
    int16_t toInt16() const;
    /// CLng: rounds half to even; outside the 32-bit range raises 6.
    int32_t toInt32() const;
    int64_t toInt64() const;
    /// CBool: numbers are true when not 0; "True"/"False" in any case, or numeric text.
    bool toBool() const;
    /// CDate: dates, serial numbers, and text in "dd/MM/yyyy[ hh:mm[:ss]]", "yyyy-MM-dd[ hh:mm:ss]",
    /// "yyyyMMdd hh:mm:ss" forms. Raises 13 when it is no date, 6 when its serial number is out of range.
    QDateTime toDate() const;
    QByteArray toBytes() const;

    bool boolValue() const { return std::get<bool>(m_value); }
    int64_t intValue() const { return std::get<int64_t>(m_value); }
    double doubleValue() const { return std::get<double>(m_value); }
    ::Currency currencyValue() const { return std::get<::Currency>(m_value); }
    const QDateTime& dateValue() const { return std::get<QDateTime>(m_value); }
    const QString& stringValue() const { return std::get<QString>(m_value); }

    /// Same type and same value (Empty == Empty, Null == Null).
    friend bool operator==(const Variant& a, const Variant& b) { return a.m_value == b.m_value; }

private:
    std::variant<std::monostate, NullTag, bool, int64_t, double, ::Currency, QDateTime, QString, QByteArray> m_value;
};

/// Date as serial days since 30/12/1899 (the numeric form of dates) and back. Serial dates run from
/// MinSerialDate (1 January 100) to MaxSerialDate (31 December 9999); serialToDate gives an invalid
/// QDateTime outside them (and for NaN), and CDate raises 6 (overflow).
constexpr double MinSerialDate = -657434.0;
constexpr double MaxSerialDate = 2958465.0;
double dateToSerial(const QDateTime& d);
QDateTime serialToDate(double serial);
/// Parses the date forms listed at Variant::toDate; returns an invalid QDateTime when none fits.
QDateTime parseDateText(const QString& text);
