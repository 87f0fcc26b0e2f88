/*
 * String helpers for the tree lookup's node keys and node texts.
 */
#include "TreeKeys.h"

#include "platform/util/TextRules.h"

int TreeKeys::automaticParent(const QStringList& keys, const QString& key) {
    int best = -1;
    for (int i = 0; i < keys.size(); ++i) {
        const QString& k = keys[i];
        // Prefix test ignoring letter case; a key longer than `key` cannot be its prefix.
        if (k.size() > key.size() || !key.startsWith(k, Qt::CaseInsensitive))
            continue;
        // Strict > keeps the earliest of equally long keys: keys {"A","A1","A12"} and key "A123"
        // give 2.
        if (best < 0 || k.size() > keys[best].size())
            best = i;
    }
    return best;
}

std::pair<QString, QString> TreeKeys::splitText(const QString& text) {
    // Only the first dash splits: "01-Pan-Dulce" gives ("01", "Pan-Dulce").
    const int dash = text.indexOf(u'-');
    if (dash < 0)
        return {QString(), vb::trim(text)};
    return {vb::trim(text.left(dash)), vb::trim(text.mid(dash + 1))};
}

bool TreeKeys::matches(const QString& nodeText, const QString& text) {
    const auto [code, description] = splitText(nodeText);
    return code.startsWith(text, Qt::CaseInsensitive) || description.startsWith(text, Qt::CaseInsensitive);
}
