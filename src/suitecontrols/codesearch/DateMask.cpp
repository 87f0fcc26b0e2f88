/*
 * Applies the dd/mm/yyyy mask to one key press in a FECHA box. The text is cut or padded to ten
 * characters and the slashes are rewritten at 3 and 6. The key then edits the character at the
 * caret, and afterwards every other non-digit becomes a blank.
 */
#include "DateMask.h"

#include "platform/util/TextRules.h"
#include "platform/util/Variant.h"

namespace {
constexpr int Backspace = 8;
constexpr int Enter = 13;
constexpr int Width = 10;

// Positions are 1-based; a position outside the text is ignored.
void put(QString& s, int position, QChar c) {
    if (position >= 1 && position <= s.size())
        s[position - 1] = c;
}
} // namespace

DateMaskResult DateMask::apply(const QString& tag, const QString& text, int selStart, int maxLength, int key) {
    DateMaskResult r;
    r.text = text;
    r.caret = selStart;
    r.key = key;
    if (!vb::equals(tag, QStringLiteral("FECHA")))
        return r;
    r.applies = true;
    QString s = text.left(Width).leftJustified(Width, u' ');
    int p = selStart <= 0 ? 1 : selStart;
    put(s, 3, u'/');
    put(s, 6, u'/');
    if (key >= '0' && key <= '9') {
        if (p == 3)
            p = 4;
        else if (p == 6)
            p = 7;
        put(s, p, QChar(key));
        // Setting the text puts the caret at the start of the box.
        p = p < maxLength ? p + 1 : 0;
    } else if (key == Backspace) {
        if (p == 3)
            p = 2;
        else if (p == 6)
            p = 5;
        put(s, p, u' ');
        // Backspace on the first character leaves the caret at 0.
        p = p >= 2 ? p - 1 : 0;
    } else if (key == Enter) {
        // Enter clears the box only when the text as given does not parse as a date.
        if (!parseDateText(text).isValid())
            s.clear();
    }
    // Runs for every key, so any earlier non-digit outside the slash positions becomes a blank.
    for (int i = 1; i <= s.size(); ++i)
        if (i != 3 && i != 6 && !(s[i - 1] >= u'0' && s[i - 1] <= u'9'))
            s[i - 1] = u' ';
    r.text = s;
    r.caret = std::min<int>(p, static_cast<int>(s.size()));
    r.key = 0;
    return r;
}
