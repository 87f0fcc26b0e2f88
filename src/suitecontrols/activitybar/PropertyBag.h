#pragma once

#include "platform/util/Variant.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

/// Where a host keeps the stored settings of a control it holds: entries read and written by name.
class PropertyBag {
public:
    virtual ~PropertyBag() = default;
    /// The stored value of the entry, or `def` when there is none.
    virtual Variant ReadProperty(const QString& name, const Variant& def) const = 0;
    /// Stores the value; with a default, a value equal to it is not stored (and a stored one is dropped).
    virtual void WriteProperty(const QString& name, const Variant& value, const std::optional<Variant>& def) = 0;
    void WriteProperty(const QString& name, const Variant& value) { WriteProperty(name, value, std::nullopt); }
};

/// A property bag in memory. Entry names ignore letter case, and entries keep the order they were
/// first written in.
class MemoryPropertyBag : public PropertyBag {
public:
    Variant ReadProperty(const QString& name, const Variant& def) const override;
    using PropertyBag::WriteProperty;
    void WriteProperty(const QString& name, const Variant& value, const std::optional<Variant>& def) override;

    bool contains(const QString& name) const;
    /// Puts an entry in as a stored form would hold it, whatever its value.
    void set(const QString& name, const Variant& value);
    const std::vector<std::pair<QString, Variant>>& entries() const { return m_entries; }

    /// Whether a value equals a default the way stored values are compared: numbers and Booleans by
    /// their numeric value, texts exactly.
    static bool sameValue(const Variant& a, const Variant& b);

private:
    std::vector<std::pair<QString, Variant>> m_entries;
};
