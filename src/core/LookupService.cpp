/*
 * Supplies the fallback lookup object: a holder that only stores the connection text, the
 * definition-file switch and the definition-file path it is given.
 */
#include "LookupService.h"

namespace {
class PlainLookupService : public LookupService {
public:
    QString connString() const override { return m_connString; }
    void setConnString(const QString& text) override { m_connString = text; }
    bool usarMascarasConsultas() const override { return m_usarMascaras; }
    void setUsarMascarasConsultas(bool on) override { m_usarMascaras = on; }
    QString rutaMascaraConsultas() const override { return m_ruta; }
    void setRutaMascaraConsultas(const QString& path) override { m_ruta = path; }

private:
    QString m_connString;
    bool m_usarMascaras = false;
    QString m_ruta;
};

} // namespace

Seam<LookupService>& LookupService::seam() {
    // The function-local static is built on the first call only; its factory makes the plain
    // holder, whose switch starts false and whose texts start empty.
    static Seam<LookupService> seam([] { return std::make_unique<PlainLookupService>(); });
    return seam;
}
