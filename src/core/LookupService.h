#pragma once

#include "platform/util/Seam.h"

#include <QString>

/// What start-up needs of the program's one lookup object (gConsultas): the connection text its lookups
/// use, whether a lookup on a bare table name takes its definition from the definition file, and that
/// file's full path. The lookup library installs the real object (installLookupService); until it does, a
/// plain holder keeps the three values, so start-up runs the same either way.
///
/// The first call of instance() creates the object, and creating the real one reads the lookup settings
/// through Cfg: call it only once the ERP connection is open.
class LookupService {
public:
    virtual ~LookupService() = default;

    virtual QString connString() const = 0;
    virtual void setConnString(const QString& text) = 0;
    virtual bool usarMascarasConsultas() const = 0;
    virtual void setUsarMascarasConsultas(bool on) = 0;
    /// Full path of the lookup definition file "consultas.klb".
    virtual QString rutaMascaraConsultas() const = 0;
    virtual void setRutaMascaraConsultas(const QString& path) = 0;

    /// The process-wide object, created on first use through the factory the lookup library installs; without
    /// one, a plain object that only keeps what it is given.
    static LookupService& instance() { return seam().get(); }
    static Seam<LookupService>& seam();
};
