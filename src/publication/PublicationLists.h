#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The lists and folders one publication works out: the catalogue's image names and categories, the
// remote image folders of the publication and the progress text of its loops.

/// The remote image folder of this publication (DIR_WEB_IMG_TMP): DIR_WEB_IMG with a "/" at its end,
/// the trimmed account code and the catalogue's number. nullopt when DIR_WEB_IMG is empty: the stored
/// value then stays.
std::optional<QString> publicationImageFolder(const QString& dirWebImg, const QString& accountCode, int32_t catalogue);
/// The folder of the category images: the publication's folder and "/rubros", once, however many runs
/// stored it before.
QString categoryImageFolder(const QString& stored);

/// Adds a name to a list of names separated by ",".
void appendName(QString& list, const QString& name);
/// The end of a list of names separated by ",": the whole list when it has at most `width` characters,
/// else its last names that fit in them (always the last one), from the start of a name.
QString listTail(const QString& list, qsizetype width);

/// The catalogue's categories, each framed as "|code|" and listed once ("|1|" is not "|12|"), items
/// separated by ",". A category is looked for in what is listed as a text search that ignores case.
class CategoryList {
public:
    /// Adds a category unless the list holds it already.
    void add(const QString& code);
    const QString& text() const { return m_text; }

private:
    QString m_text;
    QSet<QString> m_items; ///< the listed items, case folded
    /// A listed code holds "|" or ",": a text search could then find an item across two of them, so the
    /// list is searched as text from then on.
    bool m_searchText = false;
};
/// The codes of a category list, in order.
QStringList categoryCodes(const QString& list);

/// "Leidos: i de u" (the 0-based index and the upper bound).
QString loopProgressText(int i, int upperBound);
/// i * 100 / u, or i * 100 / 100 when u is 0 (a single name).
double progressPercent(int i, int upperBound);
