#include "PublicationLists.h"

#include "platform/util/TextRules.h"

std::optional<QString> publicationImageFolder(const QString& dirWebImg, const QString& accountCode, int32_t catalogue) {
    if (dirWebImg.isEmpty())
        return std::nullopt;
    QString folder = dirWebImg;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + vb::trim(accountCode) + QString::number(catalogue);
}

QString categoryImageFolder(const QString& stored) {
    static const QString Suffix = QStringLiteral("/rubros");
    QString folder = stored;
    while (folder.endsWith(Suffix, Qt::CaseInsensitive))
        folder.chop(Suffix.size());
    return folder + Suffix;
}

void appendName(QString& list, const QString& name) {
    if (!list.isEmpty())
        list += u',';
    list += name;
}

void appendCategory(QString& list, const QString& code) {
    const QString item = u'|' + code + u'|';
    if (list.isEmpty())
        list = item;
    else if (!vb::contains(list, item))
        list += u',' + item;
}

QStringList categoryCodes(const QString& list) {
    QString plain = list;
    plain.remove(u'|');
    return plain.split(u',');
}

QString loopProgressText(int i, int upperBound) {
    return QStringLiteral("Leidos: %1 de %2").arg(i).arg(upperBound);
}

double progressPercent(int i, int upperBound) {
    return upperBound == 0 ? i * 100.0 / 100.0 : i * 100.0 / upperBound;
}
