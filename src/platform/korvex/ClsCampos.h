#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <map>

/// Finds an element of a control array by its key string.
class ClsCampos {
public:
    /// The process-wide instance, made on first use. Owners that keep their own may construct one.
    static ClsCampos& instance();

    /// The index of the element whose key equals `key` (letter case ignored), or -1 when none does.
    /// `keysByIndex` maps each element's index to its key; indexes need not be contiguous.
    int IndiceControl(const QString& key, const std::map<int, QString>& keysByIndex) const;
    /// The same over widgets of a control array. A control's key is its "Tag" property; its index
    /// is its "Index" property when set, else the number after the last "_" of its objectName
    /// ("TxtFields_8" is element 8). Controls with neither are passed over.
    int IndiceControl(const QString& key, const QList<QObject*>& controls) const;
};
