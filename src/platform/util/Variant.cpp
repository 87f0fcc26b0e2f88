#include "Variant.h"

#include "RuntimeError.h"
#include "TextRules.h"

#include <QRegularExpression>
#include <cmath>

namespace {
// Day 0 of the serial numbering: serial 1.5 is the next day at 12:00.
const QDate kSerialEpoch(1899, 12, 30);

RuntimeError invalidUseOfNull() {
    return RuntimeError(94, QStringLiteral("Invalid use of Null"));
}
RuntimeError typeMismatch() {
    return RuntimeError(errnum::TypeMismatch, QStringLiteral("Type mismatch"));
}

// Text that reads wholly as a number: optional blanks, sign, digits with one ".", optional exponent.
bool parseNumericText(const QString& text, double* out) {
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
    if (!re.match(text).hasMatch())
        return false;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok && out)
        *out = v;
    return ok;
}

// Used by toDate, so a serial outside the accepted range raises error 6 instead of yielding an
// invalid date.
QDateTime dateFromSerial(double serial) {
    QDateTime d = serialToDate(serial);
    if (!d.isValid())
        throw RuntimeError(errnum::Overflow, QStringLiteral("Overflow"));
    return d;
}
} // namespace

double dateToSerial(const QDateTime& d) {
    // Example: one day before the epoch at 06:00 gives days -1 and frac 0.25, so -1.25.
    // serialToDate reads -1.25 back as whole -1 and frac 0.25.
    const qint64 days = kSerialEpoch.daysTo(d.date());
    const double frac = d.time().msecsSinceStartOfDay() / 86400000.0;
    // Serial dates before the epoch keep the time as a positive fraction after the day part.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime serialToDate(double serial) {
    // 1 January 100 to the last instant of 31 December 9999; checked before any conversion to an
    // integer, which would be undefined for a value like 1e308.
    if (!(serial >= MinSerialDate && serial < MaxSerialDate + 1.0))
        return {};
    const double whole = std::trunc(serial);
    const double frac = std::fabs(serial - whole);
    const QDate date = kSerialEpoch.addDays(static_cast<qint64>(whole));
    const int ms = static_cast<int>(std::llround(frac * 86400000.0));
    // A fraction that rounds up to a full 86400000 ms is held at the last millisecond, so the time
    // stays within the same day.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(std::min(ms, 86399999)));
}

QDateTime parseDateText(const QString& text) {
    const QString t = vb::trim(text);
    // Forms are tried in order and the first that fits wins, so the day-first forms take
    // precedence. Each form is tried as a date and time, then as a bare date at midnight.
    static const char* const forms[] = {
        "dd/MM/yyyy HH:mm:ss",     "dd/MM/yyyy HH:mm", "dd/MM/yyyy",          "d/M/yyyy HH:mm:ss",
        "d/M/yyyy HH:mm",          "d/M/yyyy",         "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
        "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd",       "yyyyMMdd HH:mm:ss",   "yyyyMMdd",
    };
    for (const char* f : forms) {
        QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
        const QDate date = QDate::fromString(t, QString::fromLatin1(f));
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    return {};
}

bool Variant::isNumeric() const {
    switch (type()) {
    case Type::Boolean:
    case Type::Integer:
    case Type::Double:
    case Type::Currency:
    case Type::Empty:
        return true;
    case Type::String:
        return parseNumericText(stringValue(), nullptr);
    default:
        return false;
    }
}

QString Variant::toString() const {
    switch (type()) {
    case Type::Empty:
    case Type::Null:
        return QString();
    case Type::Boolean:
        return boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Integer:
        return QString::number(intValue());
    case Type::Double:
        return vb::numberToText(doubleValue());
    case Type::Currency:
        return currencyValue().toString();
    case Type::Date: {
        const QDateTime& d = dateValue();
        // A date at exactly midnight prints without its time, so a value parsed from a bare date
        // prints back in that same form.
        if (d.time() == QTime(0, 0))
            return d.toString(QStringLiteral("dd/MM/yyyy"));
        return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case Type::String:
        return stringValue();
    case Type::Bytes:
        // Bytes are decoded as UTF-8, the reverse of what toBytes does for text.
        return QString::fromUtf8(std::get<QByteArray>(m_value));
    }
    return QString();
}

double Variant::toDouble() const {
    switch (type()) {
    case Type::Empty:
        return 0.0;
    case Type::Null:
        throw invalidUseOfNull();
    case Type::Boolean:
        return boolValue() ? -1.0 : 0.0;
    case Type::Integer:
        return static_cast<double>(intValue());
    case Type::Double:
        return doubleValue();
    case Type::Currency:
        return currencyValue().toDouble();
    case Type::Date:
        return dateToSerial(dateValue());
    case Type::String: {
        double v = 0;
        // Numeric text is tried first, then "True"/"False" in any case with blanks trimmed. "True"
        // gives -1, as a Boolean does.
        if (parseNumericText(stringValue(), &v))
            return v;
        if (vb::trim(stringValue()).compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return -1.0;
        if (vb::trim(stringValue()).compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return 0.0;
        throw typeMismatch();
    }
    case Type::Bytes:
        throw typeMismatch();
    }
    return 0.0;
}

::Currency Variant::toCurrency() const {
    if (type() == Type::Currency)
        return currencyValue();
    if (type() == Type::Integer)
        return ::Currency::fromScaled(intValue() * ::Currency::Scale);
    if (type() == Type::String) {
        ::Currency c;
        if (::Currency::parse(stringValue(), c))
            return c;
    }
    return ::Currency::fromDouble(toDouble());
}

int16_t Variant::toInt16() const {
    if (type() == Type::Integer) {
        if (intValue() < -32768 || intValue() > 32767)
            throw RuntimeError(errnum::Overflow, QStringLiteral("Overflow"));
        return static_cast<int16_t>(intValue());
    }
    return vb::cInt(toDouble());
}

int32_t Variant::toInt32() const {
    if (type() == Type::Integer) {
        if (intValue() < INT32_MIN || intValue() > INT32_MAX)
            throw RuntimeError(errnum::Overflow, QStringLiteral("Overflow"));
        return static_cast<int32_t>(intValue());
    }
    return vb::cLng(toDouble());
}

int64_t Variant::toInt64() const {
    if (type() == Type::Integer)
        return intValue();
    // nearbyint uses the default rounding mode, half to even. The bound is 2^63, and r must stay
    // strictly below it because 2^63 itself does not fit in int64_t.
    const double r = std::nearbyint(toDouble());
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        throw RuntimeError(errnum::Overflow, QStringLiteral("Overflow"));
    return static_cast<int64_t>(r);
}

bool Variant::toBool() const {
    if (type() == Type::Boolean)
        return boolValue();
    return toDouble() != 0.0;
}

QDateTime Variant::toDate() const {
    switch (type()) {
    case Type::Date:
        return dateValue();
    case Type::Null:
        throw invalidUseOfNull();
    case Type::String: {
        // Text is tried first in the date forms, then as a serial number of days after the epoch.
        // Anything else raises 13.
        QDateTime d = parseDateText(stringValue());
        if (d.isValid())
            return d;
        double v = 0;
        if (parseNumericText(stringValue(), &v))
            return dateFromSerial(v);
        throw typeMismatch();
    }
    case Type::Bytes:
        throw typeMismatch();
    default:
        // Empty, Boolean, Integer, Double and Currency go through serial days: Empty gives the
        // epoch at midnight, and True gives one day before it.
        return dateFromSerial(toDouble());
    }
}

QByteArray Variant::toBytes() const {
    if (type() == Type::Bytes)
        return std::get<QByteArray>(m_value);
    // Other kinds become the UTF-8 of their text form, so Empty and Null give an empty array.
    return toString().toUtf8();
}
