#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// What the ERP says of the catalogue's article images, each read in one statement for the whole run and
// looked up by article code as the ERP compares its codes (letter case and trailing blanks ignored).

/// An article code as the ERP's text comparison sees it: trailing blanks dropped, letter case folded.
QString erpCodeKey(const QString& code);

/// The related images of the ERP's articles: the Observaciones ("1", "2" or "3", trimmed) of their
/// V_MA_ARTICULOS_REL rows, in the order the ERP gives them.
class RelatedImages {
public:
    /// Reads every related image of the ERP once.
    void read();
    /// The related images of the article whose code a catalogue line holds (as the line holds it; the ERP
    /// lists the related rows under the code brought to the width of 25).
    QStringList of(const QString& code) const;

private:
    QHash<QString, QStringList> m_byCode;
};

/// ModificoImagen of the ERP's articles, read once on the first question.
class ImageMarks {
public:
    /// Whether the article's image changed: its mark is set, or no article has that code (a related
    /// image's name, for instance). The code is compared trimmed.
    bool changed(const QString& name);

private:
    void read();
    bool m_read = false;
    QHash<QString, QString> m_byCode; ///< the mark of the first article of each trimmed code
};
