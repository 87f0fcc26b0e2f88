/*
 * Fixtures for the lookup tests. LookupTest builds the ERP tables on top of ConfigTest and writes
 * the definition file from the suite's default records. RecordingListDialog stands in for the list
 * dialog. It counts load, show and unload calls and copies the properties set on it before
 * showModal into a Log that the test owns. RecordingListDialogGuard puts that recorder behind the
 * ListLookupDialog seam for as long as the guard lives, so every list dialog created meanwhile
 * writes into the same Log. The Log must therefore outlive the guard and every dialog made under
 * it.
 */
#pragma once

#include "ConfigFixture.h"

#include "core/LookupDefinitionFile.h"
#include "suitecontrols/lookup/ListLookupDialog.h"
#include "suitecontrols/lookup/TreeLookupDialog.h"

#include <QFile>

/// gDB on a fresh ERP (SQLite file or a MariaDB database of this process's own) holding the tables the
/// lookups read: clients, articles with stock, families, cost centres, accounts, positions, a plain item
/// table and the stock-shortage table. The session user is an administrator, so table names reach the
/// server as written.
class LookupTest : public ConfigTest {
protected:
    // Returns early when the base setup skipped or failed, so no tables are created on a skipped
    // backend.
    void SetUp() override {
        ConfigTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gDB().gEsAdmin = true;
        const QString num = QStringLiteral("DECIMAL(18,4)");
        // Client codes are stored right-aligned behind blanks. Client 3 is marked Dada_De_Baja,
        // and client 4's name holds a quote and a backslash.
        run(QStringLiteral("CREATE TABLE VT_CLIENTES (CODIGO %1, RAZON_SOCIAL %2, CONTACTO %3, Dada_De_Baja INT)")
                .arg(text(10), text(60), text(40)));
        run(QStringLiteral("INSERT INTO VT_CLIENTES VALUES ('   1', 'Abril SA', 'Ana', 0), ('   2', 'Baltico SRL', "
                           "'Beto', 0), ('   3', 'Abedul SA', 'Ceci', 1), ('   4', 'O''Brien\\\\Hnos', 'Dan', 0)")
                .replace(QStringLiteral("\\\\"), sqlite() ? QStringLiteral("\\") : QStringLiteral("\\\\")));
        run(QStringLiteral("CREATE TABLE VT_MA_ARTICULOS (IdArticulo %1, Descripcion %2, Precio1 %3, PUNTOPEDIDO %3, "
                           "Stock %3, SUSPENDIDO INT)")
                .arg(text(25), text(100), num));
        // Stock against PUNTOPEDIDO: B01 (3 against 10) is below it, A02 (20) is above it and B02
        // (10) equals it. C01 is the only SUSPENDIDO article.
        run(QStringLiteral("INSERT INTO VT_MA_ARTICULOS VALUES ('A01', 'Tornillo rojo', 10, 0, 5, 0), "
                           "('A02', 'Tuerca', 2, 10, 20, 0), ('B01', 'Arandela', 1, 10, 3, 0), "
                           "('B02', 'Bulon', 4, 10, 10, 0), ('C01', 'Clavo', 1, 0, 0, 1)"));
        run(QStringLiteral("CREATE TABLE MA_ITEMS (ID INT, Codigo %1, Descripcion %2, Precio %3)")
                .arg(text(10), text(60), num));
        run(QStringLiteral("INSERT INTO MA_ITEMS VALUES (1, 'X1', 'Primero', 1.5), (2, 'X2', 'Segundo', 2)"));
        // The family, cost-centre, account, position and shortage tables start empty, and each
        // test fills what it needs.
        run(QStringLiteral("CREATE TABLE V_TA_FAMILIAS (IdFamilia %1, Descripcion %2)").arg(text(10), text(60)));
        // Both tables get the same two columns, so one statement template creates them.
        for (const QString& t : {QStringLiteral("TA_CCOSTO"), QStringLiteral("MA_CUENTAS")})
            run(QStringLiteral("CREATE TABLE %1 (CODIGO %2, DESCRIPCION %3)").arg(t, text(20), text(60)));
        run(QStringLiteral("CREATE TABLE MA_POSICIONES (IDPOSICION %1, Descripcion %2)").arg(text(20), text(60)));
        run(QStringLiteral("CREATE TABLE V_MV_FALTANTES (FechaHora DATETIME, IdArticulo %1, Descripcion %2, "
                           "Usuario %3)")
                .arg(text(25), text(100), text(50)));
    }

    /// A configuration row of group "DATOS".
    void setting(const QString& key, const QString& value) {
        // Key and value are made into SQL literals here, so row() receives every part already
        // quoted, the group included.
        run(row(QStringLiteral("'DATOS'"), u'\'' + key + u'\'', u'\'' + value + u'\''));
    }

    /// The definition file with the suite's default records, in their order, and any further ones.
    QString writeDefinitions(const std::vector<LookupDefinition>& more = {}, const QByteArray& tail = {}) {
        // Order matters, because records are read back in file order. The TAREAS table keeps two
        // trailing blanks, so finding it relies on the trimming that LookupDefinitionFile::find
        // applies.
        const std::vector<LookupDefinition> defaults = {
            {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|", ""},
            {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|", ""},
            {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|", ""},
            {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|", ""},
            {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|", ""},
            {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|", ""},
            {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|", ""},
            {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|", ""},
            {"TAREAS", "V_TA_Tareas  ", "|Descripcion|IdTarea|", ""},
            {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|", ""},
            {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|", ""},
        };
        QByteArray bytes;
        for (const LookupDefinition& d : defaults)
            bytes += LookupDefinitionFile::encode(d);
        for (const LookupDefinition& d : more)
            bytes += LookupDefinitionFile::encode(d);
        // The tail is appended as raw bytes, not encoded, so a test can add a short or malformed
        // record after the full ones.
        bytes += tail;
        const QString file = path(QStringLiteral("consultas.klb"));
        // Overwrites any earlier consultas.klb, and the returned path is the one read() expects.
        writeFile(file, bytes);
        return file;
    }
};

/// A list dialog that records what the lookup class handed it and answers as a test says.
class RecordingListDialog : public ListLookupDialog {
public:
    // Filled by the dialogs of one guard. The shown* fields hold the values as they were when
    // showModal ran.
    struct Log {
        int loads = 0;
        int shows = 0;
        int unloads = 0;
        QString shownSql;
        bool shownCheckBoxes = false;
        bool shownOrdenarPorLwv = false;
        QString shownFiltro;
        QString shownCampoBusqueda;
        QString shownCampoDevuelto;
        std::optional<QStringList> shownCmpsDevueltos;
        QString caption;
        QStringList rows;
        std::vector<bool> checked;
        // Stays -1 when setWindowWidth is never called.
        double width = -1;
        // Returned by every load() call; the database is never touched.
        LoadOutcome loadOutcome = LoadOutcome::Loaded;
        /// Acts as the user while the dialog is shown.
        std::function<void(ListLookupDialog&)> onShow;
    };
    explicit RecordingListDialog(Log* log) : m_log(log) {}
    // Each load starts the dialog with empty Valores and Cantidades, as a fresh list would.
    LoadOutcome load() override {
        ++m_log->loads;
        Valores = QStringList();
        Cantidades = QStringList();
        return m_log->loadOutcome;
    }
    void uncheckAllRows() override {}
    // Properties are captured before onShow runs, so whatever the simulated user sets later does
    // not change the recorded ones.
    void showModal() override {
        ++m_log->shows;
        m_log->shownSql = sql;
        m_log->shownCheckBoxes = CheckBoxes;
        m_log->shownOrdenarPorLwv = OrdenarPorLwv;
        m_log->shownFiltro = FiltroInicial;
        m_log->shownCampoBusqueda = CampoBusqueda;
        m_log->shownCampoDevuelto = CampoDevuelto;
        m_log->shownCmpsDevueltos = CmpsDevueltos;
        if (m_log->onShow)
            m_log->onShow(*this);
    }
    void unload() override { ++m_log->unloads; }
    void setCaption(const QString& caption) override { m_log->caption = caption; }
    void hideNewSearch() override {}
    void setListCheckBoxes(bool) override {}
    void useSingleColumn(const QString&) override {}
    void addRow(const QString& text, bool checked) override {
        m_log->rows << text;
        m_log->checked.push_back(checked);
    }
    // A fixed screen width of 15000 twips makes the width a lookup computes repeatable from run to
    // run.
    double screenWidth() const override { return 15000; }
    void setWindowWidth(double twips) override { m_log->width = twips; }

private:
    Log* m_log;
};

/// Installs a recording list dialog for the life of the object.
class RecordingListDialogGuard {
public:
    // The factory captures the raw Log pointer, so every dialog it creates shares that one Log.
    explicit RecordingListDialogGuard(RecordingListDialog::Log* log)
        : m_override(ListLookupDialog::seam(),
                     Seam<ListLookupDialog>::Factory([log] { return std::make_unique<RecordingListDialog>(log); })) {}

private:
    SeamOverride<ListLookupDialog> m_override;
};
