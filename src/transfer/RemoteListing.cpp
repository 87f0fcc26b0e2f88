/*
 * Turns FTP directory listings into cDirItem entries. parseMlsd reads machine-readable MLSD fact
 * lines, while parseList reads LIST output: lines that start with a digit go to the DOS-style
 * parser and the rest to the Unix ls-style parser. Both work line by line through parseLines and
 * drop the listing's own "." and ".." entries. Every item is built by makeItem from a UTC time.
 */
#include "RemoteListing.h"

#include "modFTP.h"

#include "platform/util/ProgramFolder.h"
#include "platform/util/TextDecoding.h"

#include <QList>
#include <QRegularExpression>
#include <QTimeZone>

namespace remotelisting {
namespace {

// The UTC time passes through FileTime into FechaDesdeFileTime's local time, which fills all three
// timestamps; the name is decoded from raw bytes by textcodec.
cDirItem makeItem(bool folder, int64_t size, const QDateTime& modifiedUtc, const QByteArray& name) {
    cDirItem item;
    item.setAttributes(folder ? cDirItem::AttrDirectory : cDirItem::AttrNormal);
    const QDateTime local = FechaDesdeFileTime(FileTime::fromDateTime(modifiedUtc));
    item.CreationTime = local;
    item.LastAccessTime = local;
    item.LastWriteTime = local;
    item.FileSize = size;
    item.Filename = textcodec::decode(name);
    return item;
}

bool ownEntry(const QByteArray& name) {
    return name.isEmpty() || name == "." || name == "..";
}

// Strips any mix of trailing CR and LF, so CRLF and LF listings parse the same way.
QByteArray chopLineEnd(QByteArray line) {
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// English three-letter month names in any letter case give 1–12, and any other word gives 0.
int monthNumber(const QByteArray& word) {
    static const char* const Months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    const QByteArray lower = word.toLower();
    for (int i = 0; i < 12; ++i)
        if (lower == Months[i])
            return i + 1;
    return 0;
}

// The index just past the n-th field (fields separated by runs of blanks), or -1.
struct Field {
    qsizetype start = 0;
    qsizetype end = 0;
};

// Each field's start and its end (one past its last byte), with runs of blanks and tabs as
// separators; a blank line gives no fields.
std::vector<Field> fields(const QByteArray& line) {
    std::vector<Field> out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && line[i] != ' ' && line[i] != '\t')
            ++i;
        out.push_back({start, i});
    }
    return out;
}

// Needs at least six fields and a first byte of -, d or l; any other line gives nothing.
std::optional<cDirItem> parseUnix(const QByteArray& line, const QDate& today) {
    const std::vector<Field> f = fields(line);
    if (f.size() < 6)
        return std::nullopt;
    const char kind = line[0];
    if (kind != '-' && kind != 'd' && kind != 'l')
        return std::nullopt;
    auto text = [&line](const Field& x) { return line.mid(x.start, x.end - x.start); };
    // The month names the date; the size comes before it and the name after the time or year. Owner and
    // group vary between servers (some leave the group out), so the month is looked for.
    for (size_t m = 2; m + 2 < f.size(); ++m) {
        // m starts at 2, so at least two fields come before the size field. The bound m + 2 < size
        // keeps the day and the time-or-year in range. Example: -rw-r--r-- 1 ftp ftp 1024 Mar 5
        // 14:30 a.txt gives size 1024 on March 5.
        const int month = monthNumber(text(f[m]));
        if (month == 0)
            continue;
        bool sizeOk = false, dayOk = false;
        const int64_t size = text(f[m - 1]).toLongLong(&sizeOk);
        const int day = text(f[m + 1]).toInt(&dayOk);
        if (!sizeOk || !dayOk || day < 1 || day > 31)
            continue;
        const QByteArray yearOrTime = text(f[m + 2]);
        QDateTime when;
        if (yearOrTime.contains(':')) {
            const QTime time = QTime::fromString(QString::fromLatin1(yearOrTime), QStringLiteral("H:mm"));
            QDate date(today.year(), month, day);
            // A time instead of a year marks a recent date, so a month and day more than one day
            // ahead of today belongs to last year. Example: Dec 30 read on Jan 5 is dated last
            // December.
            if (date.isValid() && date > today.addDays(1))
                date = QDate(today.year() - 1, month, day);
            // A time that cannot be read becomes midnight.
            when = QDateTime(date, time.isValid() ? time : QTime(0, 0), QTimeZone::utc());
        } else {
            when = QDateTime(QDate(yearOrTime.toInt(), month, day), QTime(0, 0), QTimeZone::utc());
        }
        // The name starts after the one blank that ends the time or year.
        qsizetype nameStart = f[m + 2].end + 1;
        // A line that ends right at the time or year has no name and gives nothing.
        if (nameStart > line.size())
            return std::nullopt;
        QByteArray name = line.mid(nameStart);
        if (kind == 'l') {
            // A link reads "name -> target"; only the name is kept.
            const qsizetype arrow = name.indexOf(" -> ");
            if (arrow >= 0)
                name.truncate(arrow);
        }
        if (ownEntry(name))
            return std::nullopt;
        return makeItem(kind == 'd', size, when, name);
    }
    return std::nullopt;
}

std::optional<cDirItem> parseDos(const QByteArray& line) {
    // Matches, for example, 03-15-24  02:05PM  <DIR>  docs as month, day, year, hour, minute,
    // optional AM/PM and either <DIR> or a size. The name is whatever follows the blanks after
    // that.
    static const QRegularExpression Dos(
        QStringLiteral(R"(^(\d{1,2})-(\d{1,2})-(\d{2,4})\s+(\d{1,2}):(\d{2})\s*([AaPp][Mm])?\s+(<DIR>|\d+)\s+)"));
    const QString latin = QString::fromLatin1(line); // one character per byte: offsets stay byte offsets
    const QRegularExpressionMatch m = Dos.match(latin);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    // A two-digit year below 70 is read as 20xx and any other as 19xx: 24 gives 2024 and 98 gives
    // 1998.
    if (m.captured(3).size() == 2)
        year += year < 70 ? 2000 : 1900;
    int hour = m.captured(4).toInt();
    const QString half = m.captured(6).toUpper();
    // 12-hour clock: 02PM gives 14, 12AM gives 0 and 12PM stays 12; without AM/PM the hour is
    // taken as it stands.
    if (half == u"PM" && hour < 12)
        hour += 12;
    else if (half == u"AM" && hour == 12)
        hour = 0;
    const QDateTime when(QDate(year, m.captured(1).toInt(), m.captured(2).toInt()), QTime(hour, m.captured(5).toInt()),
                         QTimeZone::utc());
    const bool folder = m.captured(7) == u"<DIR>";
    const QByteArray name = line.mid(m.capturedEnd(0));
    if (ownEntry(name))
        return std::nullopt;
    return makeItem(folder, folder ? 0 : m.captured(7).toLongLong(), when, name);
}

// Splits on LF only, and chopLineEnd removes any CR left behind; lines the parser rejects are
// skipped.
template <class Parse> std::vector<cDirItem> parseLines(const QByteArray& body, Parse parse) {
    std::vector<cDirItem> out;
    for (const QByteArray& line : body.split('\n'))
        if (auto item = parse(chopLineEnd(line)))
            out.push_back(std::move(*item));
    return out;
}

} // namespace

// The facts before the first blank are ;-separated key=value pairs with keys matched in any case.
// Everything after that blank is the name, blanks included.
std::optional<cDirItem> parseMlsdLine(const QByteArray& raw) {
    const QByteArray line = chopLineEnd(raw);
    const qsizetype space = line.indexOf(' ');
    if (space < 0)
        return std::nullopt;
    const QByteArray name = line.mid(space + 1);
    QByteArray type;
    int64_t size = 0;
    QDateTime modified;
    for (const QByteArray& fact : line.left(space).split(';')) {
        const qsizetype eq = fact.indexOf('=');
        // Skips a fact with no = or with an empty key, including the empty piece after a trailing
        // ;.
        if (eq <= 0)
            continue;
        const QByteArray key = fact.left(eq).toLower();
        const QByteArray value = fact.mid(eq + 1);
        if (key == "type") {
            type = value.toLower();
        } else if (key == "size" || (key == "sizd" && size == 0)) {
            size = value.toLongLong();
        } else if (key == "modify") {
            // The first 14 characters are read as yyyyMMddHHmmss in UTC. A .fff fraction after
            // them adds milliseconds, padded to three digits, so .5 gives 500 ms.
            const QByteArray whole = value.left(14);
            QDateTime t = QDateTime::fromString(QString::fromLatin1(whole), QStringLiteral("yyyyMMddHHmmss"));
            if (t.isValid()) {
                t.setTimeZone(QTimeZone::utc());
                if (value.size() > 15 && value[14] == '.')
                    t = t.addMSecs(value.mid(15, 3).leftJustified(3, '0').toInt());
                modified = t;
            }
        }
    }
    // cdir and pdir are the listed folder itself and its parent. Type dir marks a folder, and any
    // other type is a file.
    if (type == "cdir" || type == "pdir" || ownEntry(name))
        return std::nullopt;
    const bool folder = type == "dir";
    return makeItem(folder, folder ? 0 : size, modified, name);
}

std::optional<cDirItem> parseListLine(const QByteArray& raw, const QDate& today) {
    const QByteArray line = chopLineEnd(raw);
    if (line.isEmpty())
        return std::nullopt;
    // A leading digit is taken as the start of the DOS layout's date; anything else goes to the
    // Unix parser.
    if (line[0] >= '0' && line[0] <= '9')
        return parseDos(line);
    return parseUnix(line, today);
}

std::vector<cDirItem> parseMlsd(const QByteArray& body) {
    return parseLines(body, [](const QByteArray& line) { return parseMlsdLine(line); });
}

std::vector<cDirItem> parseList(const QByteArray& body, const QDate& today) {
    return parseLines(body, [&today](const QByteArray& line) { return parseListLine(line, today); });
}

} // namespace remotelisting
