/*
 * Finds the index of a control-array element by key. The widget overload first builds an
 * index-to-key map from each control's properties or name, then hands it to the map overload.
 */
#include "ClsCampos.h"

#include "platform/util/TextRules.h"

#include <QVariant>

ClsCampos& ClsCampos::instance() {
    static ClsCampos fields;
    return fields;
}

int ClsCampos::IndiceControl(const QString& key, const std::map<int, QString>& keysByIndex) const {
    // std::map walks indexes in ascending order, so when two elements share a key the lowest index
    // wins.
    for (const auto& [index, k] : keysByIndex) {
        if (vb::equals(k, key))
            return index;
    }
    return -1;
}

int ClsCampos::IndiceControl(const QString& key, const QList<QObject*>& controls) const {
    std::map<int, QString> keys;
    for (const QObject* c : controls) {
        if (!c)
            continue;
        bool ok = false;
        int index = c->property("Index").toInt(&ok);
        if (!ok) {
            const QString name = c->objectName();
            const qsizetype us = name.lastIndexOf(u'_');
            // Without "_", ok stays false from the failed property read, so the control is
            // skipped. A non-numeric suffix is skipped the same way.
            index = us < 0 ? 0 : name.mid(us + 1).toInt(&ok);
        }
        if (ok)
            keys.emplace(index, c->property("Tag").toString());
    }
    return IndiceControl(key, keys);
}
