/*
 * Finds and strips the characters a database driver cannot take: NULs and surrogates not paired
 * high-then-low. Both functions walk the text the same way, so withoutUnsafeCharacters removes
 * exactly what unsafeCharacter would report.
 */
#include "TextChecks.h"

QString unsafeCharacter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isNull())
            return QStringLiteral("a NUL character at position %1").arg(i + 1);
        // A valid pair is skipped in one step; a low surrogate first, or a high one at the end,
        // counts as lone.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return QStringLiteral("an invalid character at position %1").arg(i + 1);
    }
    return QString();
}

QString withoutUnsafeCharacters(const QString& text, bool* removed) {
    // Safe text comes back unchanged and leaves *removed as it was.
    if (unsafeCharacter(text).isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (!c.isNull() && !c.isSurrogate()) {
            out += c;
        }
    }
    if (removed)
        *removed = true;
    return out;
}
