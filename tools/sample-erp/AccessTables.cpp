// The users and what start-up reads and writes about them: TA_USUARIOS with an administrator and a
// plain user, the menu task of this program granted to both, the business unit and cash box, and the
// empty tables of audit rows, error rows and access records.
#include "SampleErp.h"

#include "platform/korvex/ClsHerramientas.h"

#include <QByteArray>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

/// Points the program folder (and so the settings file with its encryption key) at the sample's for
/// the life of the object.
class ProgramFolderScope {
public:
    explicit ProgramFolderScope(const QString& folder) {
        if (qEnvironmentVariableIsSet("EM_TAVELIN_HOME"))
            m_previous = qgetenv("EM_TAVELIN_HOME");
        qputenv("EM_TAVELIN_HOME", folder.toLocal8Bit());
    }
    ~ProgramFolderScope() {
        if (m_previous)
            qputenv("EM_TAVELIN_HOME", *m_previous);
        else
            qunsetenv("EM_TAVELIN_HOME");
    }
    ProgramFolderScope(const ProgramFolderScope&) = delete;
    ProgramFolderScope& operator=(const ProgramFolderScope&) = delete;

private:
    std::optional<QByteArray> m_previous;
};

std::vector<Variant> user(const SampleUser& u, const QString& storedPassword, const char* family) {
    return {Variant(QString::fromLatin1(u.name)),
            Variant(storedPassword),
            Variant(QString::fromLatin1(family)),
            Variant(u.administrator),
            Variant(u"   1"_s),
            Variant(false),
            Variant(u"1,2,3"_s)};
}

} // namespace

void makeAccessTables(SampleErp& sample) {
    sample.erp(u"CREATE TABLE TA_USUARIOS (NOMBRE VARCHAR(50) NOT NULL, Password VARCHAR(200) NULL, "
               "SISTEMA VARCHAR(20) NULL, Administrador BIT NULL, UNegocio VARCHAR(4) NULL, verproforma BIT NULL, "
               "CLASEPUSA VARCHAR(50) NULL)"_s);
    {
        // Encrypted with the key of the sample's own settings file, made there on first use.
        const ProgramFolderScope scope(sample.programFolder());
        const ClsHerramientas& h = ClsHerramientas::instance();
        std::vector<std::vector<Variant>> rows;
        for (const SampleUser& u : {SampleAdministrator, SamplePlainUser})
            rows.push_back(user(u, h.Codificar(QString::fromLatin1(u.password)), "rk512tw"));
        sample.insert(u"TA_USUARIOS"_s,
                      {u"NOMBRE"_s, u"Password"_s, u"SISTEMA"_s, u"Administrador"_s, u"UNegocio"_s, u"verproforma"_s,
                       u"CLASEPUSA"_s},
                      rows);
    }

    // ---- the menu task that serves this program, granted to both users ----
    sample.erp(u"CREATE TABLE TA_MENU (Clave VARCHAR(10) NOT NULL, Proceso VARCHAR(100) NULL, "
               "Nombre VARCHAR(60) NULL)"_s);
    sample.insert(u"TA_MENU"_s, {u"Clave"_s, u"Proceso"_s, u"Nombre"_s},
                  {{Variant(u"VTA01"_s), Variant(u"RK512tw.exe"_s), Variant(u"Ventas"_s)},
                   {Variant(u"WEB01"_s), Variant(u"EM_Tavelin.exe"_s), Variant(u"Publicar catalogo web"_s)}});
    sample.erp(u"CREATE TABLE TA_TAREAS (USUARIO VARCHAR(50) NOT NULL, TAREA VARCHAR(10) NOT NULL)"_s);
    sample.insert(u"TA_TAREAS"_s, {u"USUARIO"_s, u"TAREA"_s},
                  {{Variant(QString::fromLatin1(SampleAdministrator.name)), Variant(u"VTA01"_s)},
                   {Variant(QString::fromLatin1(SampleAdministrator.name)), Variant(u"WEB01"_s)},
                   {Variant(QString::fromLatin1(SamplePlainUser.name)), Variant(u"WEB01"_s)}});

    // ---- the business unit and the cash box ----
    sample.erp(u"CREATE TABLE v_ta_unidadNegocio (codigo VARCHAR(4) NOT NULL, razon_social VARCHAR(60) NULL, "
               "Cuit VARCHAR(20) NULL, PDV VARCHAR(20) NULL)"_s);
    sample.insert(u"v_ta_unidadNegocio"_s, {u"codigo"_s, u"razon_social"_s, u"Cuit"_s, u"PDV"_s},
                  {{Variant(u"   1"_s), Variant(u"Ferretería O'Brien & Cía."_s), Variant(u"30-71234567-8"_s),
                    Variant(u"0001"_s)}});
    sample.erp(u"CREATE TABLE V_TA_Cajas (IdCajas VARCHAR(4) NOT NULL, Descripcion VARCHAR(40) NULL)"_s);
    sample.insert(u"V_TA_Cajas"_s, {u"IdCajas"_s, u"Descripcion"_s}, {{Variant(u"   1"_s), Variant(u"Caja 1"_s)}});
    // A user who is no administrator reads the cash boxes through the per-user view; the sample's plain user
    // may see them all.
    sample.erp(u"CREATE VIEW SS_V_TA_CAJAS AS SELECT IdCajas, Descripcion FROM V_TA_Cajas"_s);

    // ---- what the program writes: audit rows, error rows and access records ----
    sample.erp(u"CREATE TABLE V_MV_CPTEACCIONES (TC VARCHAR(4) NULL, IdComprobante VARCHAR(50) NULL, "
               "IdComplemento INT NULL, Tipo_accion VARCHAR(4) NULL, FECHAHORA DATETIME NULL, "
               "Usuario VARCHAR(50) NULL, PC VARCHAR(50) NULL, SYSTEMUSER VARCHAR(255) NULL, "
               "Proceso VARCHAR(255) NULL, ProcesoLote VARCHAR(255) NULL, Cuenta VARCHAR(15) NULL)"_s);
    sample.erp(u"CREATE TABLE AUX_ERR (Proceso VARCHAR(255) NULL, fecha DATETIME NULL, Error INT NULL, "
               "Descripcion VARCHAR(250) NULL, sql TEXT NULL, PC VARCHAR(50) NULL, Usuario VARCHAR(50) NULL)"_s);
    sample.erp(u"CREATE TABLE Control_Acceso (Maquina VARCHAR(50) NULL, Usuario VARCHAR(50) NULL, "
               "Formulario VARCHAR(50) NULL, Tarea VARCHAR(60) NULL, Ingreso DATETIME NULL, "
               "NombreUsuario VARCHAR(50) NULL)"_s);
}
