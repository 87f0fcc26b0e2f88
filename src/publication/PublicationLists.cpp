/*
 * Builds the small texts one publication works with: the remote image folders, comma-separated
 * name lists and their visible tail, the framed category list, and the loop progress text and
 * percentage. CategoryList keeps its text and a case-folded set in step, and switches to text
 * search once a code could make items run into each other.
 */
#include "PublicationLists.h"

#include "platform/util/TextRules.h"

std::optional<QString> publicationImageFolder(const QString& dirWebImg, const QString& accountCode, int32_t catalogue) {
    if (dirWebImg.isEmpty())
        return std::nullopt;
    QString folder = dirWebImg;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // Folder "img", account " A1 " and catalogue 7 give "img/A17".
    return folder + vb::trim(accountCode) + QString::number(catalogue);
}

QString categoryImageFolder(const QString& stored) {
    static const QString Suffix = QStringLiteral("/rubros");
    QString folder = stored;
    // "x/rubros/RUBROS" loses both suffixes regardless of case, so the result is "x/rubros"
    // however often it was stored.
    while (folder.endsWith(Suffix, Qt::CaseInsensitive))
        folder.chop(Suffix.size());
    return folder + Suffix;
}

void appendName(QString& list, const QString& name) {
    if (!list.isEmpty())
        list += u',';
    list += name;
}

QString listTail(const QString& list, qsizetype width) {
    if (list.size() <= width)
        return list;
    // The first name that starts inside the last `width` characters; the last name when none does.
    const qsizetype from = list.size() - width;
    // Searching from from-1 also catches a comma right before the window. For "aa,bbb,cc" and
    // width 5, from is 4 and the comma at 6 gives "cc"; with width 6, from is 3 and the comma at 2
    // gives "bbb,cc".
    qsizetype comma = list.indexOf(u',', from - 1);
    if (comma < 0)
        comma = list.lastIndexOf(u',');
    return list.mid(comma + 1);
}

void CategoryList::add(const QString& code) {
    const QString item = u'|' + code + u'|';
    if (code.contains(u'|') || code.contains(u','))
        m_searchText = true;
    // Items of plain codes match as text only as whole items, so the set answers as the search would.
    const QString key = item.toCaseFolded();
    // The item is still added to the set afterwards, so the set stays complete if it is used
    // again.
    if (m_searchText ? vb::contains(m_text, item) : m_items.contains(key))
        return;
    if (!m_text.isEmpty())
        m_text += u',';
    m_text += item;
    m_items.insert(key);
}

QStringList categoryCodes(const QString& list) {
    QString plain = list;
    // An empty list gives one empty code, as Qt's split keeps empty parts.
    plain.remove(u'|');
    return plain.split(u',');
}

QString loopProgressText(int i, int upperBound) {
    return QStringLiteral("Leidos: %1 de %2").arg(i).arg(upperBound);
}

double progressPercent(int i, int upperBound) {
    return upperBound == 0 ? i * 100.0 / 100.0 : i * 100.0 / upperBound;
}
