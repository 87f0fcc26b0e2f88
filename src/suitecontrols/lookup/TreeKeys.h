#pragma once

#include <QString>
#include <QStringList>

/// The keys of the tree lookup's nodes: "A" for the root, "A" + the row's code for the others. Keys are
/// compared without regard to letter case.
class TreeKeys {
public:
    static QString rootKey() { return QStringLiteral("A"); }
    static QString keyOf(const QString& code) { return rootKey() + code; }
    /// The parent of a new node in the automatic tree: the index, among `keys` (the nodes in the order
    /// they were added), of the longest key that begins `key`; among equally long ones the first. -1 when
    /// no key does (the root always does).
    static int automaticParent(const QStringList& keys, const QString& key);
    /// Splits a node's text at its first "-" into its code part and its description part, both trimmed; a
    /// text without "-" is all description.
    static std::pair<QString, QString> splitText(const QString& text);
    /// Whether the node's code part or description part begins with `text` (letter case ignored).
    static bool matches(const QString& nodeText, const QString& text);
};
