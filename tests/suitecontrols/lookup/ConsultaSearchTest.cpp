// The lookup class: how it composes a lookup's statement, what it hands the dialogs and what it keeps of
// their answers, on a SQLite ERP file and on the test MariaDB.
#include "LookupFixture.h"

#include "core/LookupService.h"
#include "suitecontrols/lookup/Lib_ClsCons3.h"

// The fixture is parameterised over database backends. Each test writes its definitions and
// settings into the backend's database before calling the lookup.
class ConsultaSearch : public LookupTest {};
INSTANTIATE_DB_BACKENDS(ConsultaSearch);

// Each case gives the lookup's name or statement, whether definitions are used, and the caller's
// condition, search column and optional statement. It then gives the statement the dialog must
// receive and what ConsultaSearch writes back into the caller's campo and where.
TEST_P(ConsultaSearch, ComposesTheStatementOfEachWay) {
    // Two definitions are written. ZONAS is for MA_ZONAS with columns NOMBRE and CODIGO and its
    // own condition; UNA has a single column. TOPCONSART at 250 makes every composed statement
    // start with TOP 250.
    writeDefinitions({{"ZONAS", "MA_ZONAS", "|NOMBRE|CODIGO|", "ZONA = 'N'"}, {"UNA", "MA_UNA", "|NOMBRE|", ""}});
    setting(QStringLiteral("TOPCONSART"), QStringLiteral("250"));
    struct Case {
        const char* name;
        const char* sql;
        bool definitions;
        const char* where;
        const char* campoBusqueda;
        const char* sentenciaOpcional;
        const char* statement;
        const char* campoAfter;
        const char* whereAfter;
    } cases[] = {
        {"clients from the definitions", "VT_CLIENTES", true, "", "", "",
         "SELECT TOP 250 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY "
         "RAZON_SOCIAL",
         "RAZON_SOCIAL", ""},
        {"articles read from their table", "v_ma_articulos", true, "", "", "",
         "SELECT TOP 250 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0 ORDER BY "
         "DESCRIPCION",
         "DESCRIPCION", ""},
        {"the caller's condition", "V_TA_VENDEDORES", true, "ACTIVO = 1", "", "",
         "SELECT TOP 250 NOMBRE,IDVENDEDOR FROM V_TA_VENDEDORES  with(nolock)  WHERE  (ACTIVO = 1)  ORDER BY NOMBRE",
         "NOMBRE", " (ACTIVO = 1) "},
        {"the definition's condition wins", "ma_zonas", true, "ACTIVO = 1", "", "",
         "SELECT TOP 250 NOMBRE,CODIGO FROM MA_ZONAS  with(nolock)  WHERE ZONA = 'N' ORDER BY NOMBRE", "NOMBRE",
         " (ACTIVO = 1) "},
        {"a single column ordered by the caller's column", "MA_UNA", true, "", "NOMBRE", "",
         "SELECT TOP 250 NOMBRE FROM MA_UNA  with(nolock)  ORDER BY NOMBRE", "NOMBRE", ""},
        {"a caller's WHERE stays outside the parentheses", "VT_PROVEEDORES", true, "WHERE CODIGO > 1", "", "",
         "SELECT TOP 250 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE  (CODIGO > 1)  ORDER BY "
         "RAZON_SOCIAL",
         "RAZON_SOCIAL", " WHERE (CODIGO > 1) "},
        {"fixed columns", "V_TA_Unidad", false, "", "", "",
         "SELECT TOP 250 Descripcion,IdUnidad FROM V_TA_Unidad  ORDER BY IdUnidad", "IdUnidad", ""},
        {"columns of the table, in reverse", "MA_ITEMS", false, "", "", "",
         "SELECT TOP 250 Precio,Descripcion,Codigo FROM MA_ITEMS  ORDER BY Descripcion", "Descripcion", ""},
        {"a table the definitions lack", "MA_ITEMS", true, "Precio > 1", "", "",
         "SELECT TOP 250 Precio,Descripcion,Codigo FROM MA_ITEMS WHERE   (Precio > 1)  ORDER BY Descripcion",
         "Descripcion", " (Precio > 1) "},
        {"the caller's optional statement", "MA_ITEMS", false, "", "", "SELECT Codigo FROM MA_ITEMS",
         "SELECT Codigo FROM MA_ITEMS", "", ""},
        {"the caller's statement", "SELECT * FROM X", true, "A = 1", "", "", "SELECT * FROM X WHERE  (A = 1) ", "",
         " WHERE  (A = 1) "},
        {"the caller's statement on the article view", "select * from V_MA_ARTICULOS", false, "", "", "",
         "select * from VT_MA_ARTICULOS", "", ""},
        {"the caller's condition before the order", "SELECT * FROM X ORDER BY C", false, "A = 1", "", "",
         "SELECT * FROM X WHERE (A = 1) ORDER BY C", "", " WHERE  (A = 1) "},
        {"and to the statement's own condition", "SELECT * FROM X WHERE B = 2 OR C = 3 ORDER BY C", false, "A = 1", "",
         "", "SELECT * FROM X WHERE (B = 2 OR C = 3) AND (A = 1) ORDER BY C", "", " WHERE  (A = 1) "},
        {"a sub-statement's WHERE is not the statement's",
         "SELECT * FROM X WHERE B IN (SELECT B FROM Y WHERE Z = 1) GROUP BY B", false, "WHERE A = 1", "", "",
         "SELECT * FROM X WHERE B IN (SELECT B FROM Y WHERE Z = 1) AND (A = 1) GROUP BY B", "", " WHERE (A = 1) "},
    };
    // The cases show several rules. A definition's condition replaces the caller's in the
    // statement, yet the caller's condition is still written back wrapped in parentheses. Without
    // definitions, a table's columns are listed in reverse. An optional statement is sent
    // unchanged. A caller's condition is ANDed with the statement's own WHERE and placed before
    // its ORDER BY or GROUP BY. A WHERE inside a sub-statement is not taken as the statement's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingListDialog::Log log;
        RecordingListDialogGuard guard(&log);
        Lib_ClsCons3 consultas;
        consultas.gUsarMascarasConsultas = c.definitions;
        // The definition file is named in upper case here and in lower case in other tests, and it
        // is found either way.
        consultas.gRutaMascaraConsultas = path(QStringLiteral("CONSULTAS.KLB")); // found whatever its case
        std::optional<QStringList> columns = QStringList{QStringLiteral("CODIGO")};
        QString campo = QString::fromUtf8(c.campoBusqueda);
        QString where = QString::fromUtf8(c.where);
        // campo and where are in-out arguments. For example, "ACTIVO = 1" comes back as " (ACTIVO
        // = 1) " even when ZONA = 'N' is the condition that reaches the statement.
        consultas.ConsultaSearch(QString::fromUtf8(c.sql), columns, QString(), campo, where,
                                 QString::fromUtf8(c.sentenciaOpcional));
        EXPECT_EQ(log.shownSql, QString::fromUtf8(c.statement));
        EXPECT_EQ(campo, QString::fromUtf8(c.campoAfter));
        EXPECT_EQ(where, QString::fromUtf8(c.whereAfter));
        // The dialog is told to sort its own list only when the statement has no ORDER BY, matched
        // regardless of case.
        EXPECT_EQ(log.shownOrdenarPorLwv, !log.shownSql.contains(QStringLiteral("order by"), Qt::CaseInsensitive));
    }
}

// A missing key, zero, a word and a negative number all fall back to a cap of 1000. Only a
// positive number replaces it.
TEST_P(ConsultaSearch, RowCapComesFromTheSettings) {
    struct Case {
        const char* value; ///< nullptr: no such key
        const char* top;
    } cases[] = {{nullptr, "SELECT TOP 1000 "},
                 {"0", "SELECT TOP 1000 "},
                 {"muchas", "SELECT TOP 1000 "},
                 {"-20", "SELECT TOP 1000 "},
                 {"250", "SELECT TOP 250 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "absent");
        // The settings table is emptied before each case, so a value from the previous case cannot
        // leak into the "absent" one.
        run(QStringLiteral("DELETE FROM TA_CONFIGURACION"));
        if (c.value)
            setting(QStringLiteral("TOPCONSART"), QString::fromUtf8(c.value));
        RecordingListDialog::Log log;
        RecordingListDialogGuard guard(&log);
        Lib_ClsCons3 consultas;
        // An empty optional is accepted for the columns.
        std::optional<QStringList> columns;
        QString campo, where;
        consultas.ConsultaSearch(QStringLiteral("MA_ITEMS"), columns, QString(), campo, where);
        EXPECT_TRUE(log.shownSql.startsWith(QString::fromUtf8(c.top))) << log.shownSql.toStdString();
    }
}

TEST_P(ConsultaSearch, HandsTheDialogItsSettingsAndTakesItsAnswer) {
    // STK_NIVEL1 reaches the dialog as its text and an empty STK_NIVEL2 as 0. STK_NIVEL3, never
    // stored, arrives as a single blank. "si" in lower case still turns the LIKE search on.
    setting(QStringLiteral("MOSTRARSTOCKENCONSULTAS"), QStringLiteral("SI"));
    setting(QStringLiteral("STK_NIVEL1"), QStringLiteral("255"));
    setting(QStringLiteral("STK_NIVEL2"), QString());
    setting(QStringLiteral("USACONSULTALIKE"), QStringLiteral("si"));
    RecordingListDialog::Log log;
    ListLookupDialog* shown = nullptr;
    // The callback stands in for the user. It checks what the dialog received, then fills in the
    // answer that ConsultaSearch must copy back.
    log.onShow = [&shown](ListLookupDialog& d) {
        shown = &d;
        EXPECT_EQ(d.StkNivel1, Variant(QStringLiteral("255")));
        EXPECT_EQ(d.StkNivel2, Variant(0));
        EXPECT_EQ(d.StkNivel3, Variant(QStringLiteral(" "))); // not stored: no colour
        EXPECT_EQ(d.MuestraStock, QStringLiteral("SI"));
        EXPECT_TRUE(d.CfgUsaConsultaLIKE);
        EXPECT_TRUE(d.UsaCantidades);
        EXPECT_EQ(d.ValoresDefault, QStringLiteral("A01,B02"));
        EXPECT_FALSE(d.gConnString.isEmpty());
        d.ValorDevuelto = QStringLiteral("A02");
        d.Valores = QStringList{QStringLiteral("A02")};
        d.Cantidades = QStringList{QStringLiteral("2.0")};
    };
    RecordingListDialogGuard guard(&log);
    Lib_ClsCons3 consultas;
    // Checks, UsaCantidades and CampoDevuelto are set on the lookup object before the call and are
    // copied to the dialog.
    consultas.Checks = true;
    consultas.UsaCantidades = true;
    consultas.CampoDevuelto = QStringLiteral("IdArticulo");
    std::optional<QStringList> columns = QStringList{QStringLiteral("Descripcion")};
    QString campo, where;
    // The filter "A0" and the defaults "A01,B02" are passed through to the dialog. With false the
    // list dialog is used; the tree test passes true.
    consultas.ConsultaSearch(QStringLiteral("SELECT IdArticulo, Descripcion FROM VT_MA_ARTICULOS"), columns,
                             QStringLiteral("A0"), campo, where, QString(), false, QStringLiteral("A01,B02"));
    ASSERT_NE(shown, nullptr);
    // The dialog is loaded, shown and unloaded exactly once.
    EXPECT_EQ(log.loads, 1);
    EXPECT_EQ(log.shows, 1);
    EXPECT_EQ(log.unloads, 1);
    EXPECT_TRUE(log.shownCheckBoxes);
    EXPECT_EQ(log.shownFiltro, QStringLiteral("A0"));
    EXPECT_EQ(log.shownCampoDevuelto, QStringLiteral("IdArticulo"));
    EXPECT_EQ(log.shownCmpsDevueltos, QStringList{QStringLiteral("Descripcion")});
    // The lookup object takes the program's connection string.
    EXPECT_EQ(consultas.gConnString, gDB().gConnString);
    EXPECT_EQ(consultas.ValorDevuelto, Variant(QStringLiteral("A02")));
    EXPECT_EQ(consultas.Valores, QStringList{QStringLiteral("A02")});
    EXPECT_EQ(consultas.Cantidades, QStringList{QStringLiteral("2.0")});
    // The one-shot settings are spent and the caller's collection released.
    EXPECT_FALSE(consultas.Checks);
    EXPECT_TRUE(consultas.CampoDevuelto.isEmpty());
    EXPECT_FALSE(columns.has_value());
}

TEST_P(ConsultaSearch, LookupsThatEndWithoutAChoice) {
    // A definition naming one column, with no search column given, must be configured first.
    writeDefinitions({{"UNA", "MA_UNA", "|NOMBRE|", ""}});
    RecordingListDialog::Log log;
    RecordingListDialogGuard guard(&log);
    Lib_ClsCons3 consultas;
    consultas.gUsarMascarasConsultas = true;
    consultas.gRutaMascaraConsultas = path(QStringLiteral("consultas.klb"));
    // ValorDevuelto is preset so the test can see which endings leave it alone. The unconfigured
    // definition keeps "previo", while a missing table or a failed load clears it.
    consultas.ValorDevuelto = QStringLiteral("previo");
    consultas.Checks = true;
    consultas.CampoDevuelto = QStringLiteral("NOMBRE");
    std::optional<QStringList> columns = QStringList();
    QString campo, where;
    // The prompt's answer is scripted beforehand, so no real message box waits.
    prompts().answer(mb::Ok);
    consultas.ConsultaSearch(QStringLiteral("MA_UNA"), columns, QString(), campo, where);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("Debe configurar la consulta para esta tabla"));
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(prompts().records()[0].style, mb::OkOnly | mb::Information);
    // No dialog is loaded, yet Checks and CampoDevuelto are reset, so one-shot settings are spent
    // even when the lookup stops early.
    EXPECT_EQ(log.loads, 0);
    EXPECT_EQ(consultas.ValorDevuelto, Variant(QStringLiteral("previo")));
    EXPECT_FALSE(consultas.Checks);
    EXPECT_TRUE(consultas.CampoDevuelto.isEmpty());

    // A table that does not exist: the database layer says so once, and no dialog opens.
    prompts().answer(mb::Abort);
    consultas.ConsultaSearch(QStringLiteral("NO_EXISTE"), columns, QString(), campo, where);
    // The count goes from 1 to 2: exactly one more prompt, for the missing table.
    EXPECT_EQ(prompts().records().size(), 2u);
    EXPECT_EQ(log.loads, 0);
    EXPECT_EQ(consultas.ValorDevuelto, Variant(QString()));
    EXPECT_FALSE(consultas.Valores.has_value());

    // A statement the dialog cannot open is not shown.
    log.loadOutcome = LoadOutcome::Failed;
    // The value is set again because the previous call cleared it.
    consultas.ValorDevuelto = QStringLiteral("previo");
    consultas.ConsultaSearch(QStringLiteral("SELECT * FROM MA_ITEMS"), columns, QString(), campo, where);
    EXPECT_EQ(log.loads, 1);
    EXPECT_EQ(log.shows, 0);
    // A dialog whose load failed is still unloaded.
    EXPECT_EQ(log.unloads, 1);
    EXPECT_EQ(consultas.ValorDevuelto, Variant(QString()));
    EXPECT_FALSE(consultas.Valores.has_value());
}

TEST_P(ConsultaSearch, WithoutADefinitionFileTheBareNameGoesToTheDialog) {
    RecordingListDialog::Log log;
    RecordingListDialogGuard guard(&log);
    Lib_ClsCons3 consultas;
    consultas.gUsarMascarasConsultas = true;
    consultas.gRutaMascaraConsultas = path(QStringLiteral("consultas.klb"));
    std::optional<QStringList> columns;
    QString campo, where;
    consultas.ConsultaSearch(QStringLiteral("VT_CLIENTES"), columns, QString(), campo, where);
    // With no definition file at the path, the bare name reaches the dialog as given instead of
    // being expanded into a statement.
    EXPECT_EQ(log.shownSql, QStringLiteral("VT_CLIENTES"));

    // Only whole records are read: a partial record at the end is no record.
    writeDefinitions({}, LookupDefinitionFile::encode({"PARCIAL", "MA_ITEMS", "|Codigo|", ""}).left(700));
    // The file holds only the first 700 bytes of one encoded record, so no definition is read.
    // MA_ITEMS falls back to its table columns in reverse with the default cap of 1000.
    consultas.ConsultaSearch(QStringLiteral("MA_ITEMS"), columns, QString(), campo, where);
    EXPECT_EQ(log.shownSql, QStringLiteral("SELECT TOP 1000 Precio,Descripcion,Codigo FROM MA_ITEMS  ORDER BY "
                                           "Descripcion"));
}

TEST_P(ConsultaSearch, TheTreeDialogGetsTheStatementAndGivesItsChoice) {
    struct Log {
        QString sql;
        QString campo;
        bool checks = false;
    } log;
    // This tree dialog records the statement, return column and checkbox flag it was given, then
    // answers with a choice instead of waiting for a user. Building the family tree is overridden
    // to do nothing.
    class Tree : public TreeLookupDialog {
    public:
        explicit Tree(Log* log) : m_log(log) {}
        void ArmarTreeVFamilias() override {}
        void showModal() override {
            m_log->sql = sql;
            m_log->campo = CampoDevuelto;
            m_log->checks = CheckBoxes;
            ValorDevuelto = QStringLiteral("0101");
            Valores = QStringList{QStringLiteral("01"), QStringLiteral("0101")};
        }

    private:
        Log* m_log;
    };
    // The override swaps the tree dialog's factory for the rest of the test, so ConsultaSearch
    // builds this Tree.
    SeamOverride tree(TreeLookupDialog::seam(),
                      Seam<TreeLookupDialog>::Factory([&log] { return std::make_unique<Tree>(&log); }));
    Lib_ClsCons3 consultas;
    consultas.Checks = true;
    consultas.CampoDevuelto = QStringLiteral("IDFAMILIA");
    std::optional<QStringList> columns = QStringList();
    QString campo, where;
    // The last argument, true, selects the tree dialog. The statement reaches it unchanged.
    consultas.ConsultaSearch(QStringLiteral("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS"), columns, QString(),
                             campo, where, QString(), true);
    EXPECT_EQ(log.sql, QStringLiteral("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS"));
    EXPECT_EQ(log.campo, QStringLiteral("IDFAMILIA"));
    EXPECT_TRUE(log.checks);
    EXPECT_EQ(consultas.ValorDevuelto, Variant(QStringLiteral("0101")));
    EXPECT_EQ(consultas.Valores, (QStringList{QStringLiteral("01"), QStringLiteral("0101")}));
    EXPECT_FALSE(consultas.Checks);
    EXPECT_TRUE(consultas.CampoDevuelto.isEmpty());
    EXPECT_FALSE(columns.has_value());
}

TEST_P(ConsultaSearch, PickersListEveryOptionAndSizeTheDialog) {
    RecordingListDialog::Log log;
    log.onShow = [](ListLookupDialog& d) {
        EXPECT_EQ(d.CampoDevuelto, QStringLiteral("Colores"));
        EXPECT_TRUE(d.sql.isEmpty());
        d.ValorDevuelto = QStringLiteral("Verde");
    };
    RecordingListDialogGuard guard(&log);
    Lib_ClsCons3 consultas;
    // A single option is listed rather than returned directly. The width here is 7 × 120; the
    // checkbox picker below gets 16 × 120.
    EXPECT_EQ(consultas.MenuOpciones(QStringLiteral("Colores"), {QStringLiteral("Verde")}), QStringLiteral("Verde"));
    EXPECT_EQ(log.rows, QStringList{QStringLiteral("Verde")}); // a single option is listed too
    EXPECT_EQ(log.caption, QStringLiteral("Colores"));
    EXPECT_EQ(log.width, 7 * 120);

    RecordingListDialog::Log checks;
    checks.onShow = [](ListLookupDialog& d) {
        EXPECT_TRUE(d.CheckBoxes);
        d.Valores = QStringList{QStringLiteral("Rojo")};
    };
    RecordingListDialogGuard checkGuard(&checks);
    // The first character of each option is its check flag, "1" for checked and "0" for unchecked,
    // and it is stripped from the shown text. The call returns an empty string, and the picked
    // values land in Valores.
    EXPECT_EQ(consultas.CheckOpciones(QStringLiteral("Colores"), Variant(),
                                      {QStringLiteral("1Rojo"), QStringLiteral("0Azul muy oscuro")}),
              QString());
    EXPECT_EQ(checks.rows, (QStringList{QStringLiteral("Rojo"), QStringLiteral("Azul muy oscuro")}));
    EXPECT_EQ(checks.checked, (std::vector<bool>{true, false}));
    EXPECT_EQ(checks.width, 16 * 120);
    EXPECT_EQ(consultas.Valores, QStringList{QStringLiteral("Rojo")});

    RecordingListDialog::Log lines;
    lines.onShow = [](ListLookupDialog& d) { d.ValorDevuelto = QStringLiteral("segunda"); };
    RecordingListDialogGuard linesGuard(&lines);
    // The file splits on CR LF into two short lines and one of 200 characters, giving 3 rows, and
    // the width stops at 15000.
    writeFile(path(QStringLiteral("lineas.txt")),
              QByteArray("primera\r\nsegunda\r\n") + QByteArray(200, 'x') + QByteArray("\r\n"));
    EXPECT_EQ(consultas.ConsultaDesdeArchivo(QStringLiteral("Archivo"), path(QStringLiteral("lineas.txt"))),
              QStringLiteral("segunda"));
    EXPECT_EQ(lines.rows.size(), 3);
    EXPECT_EQ(lines.width, 15000); // never wider than the screen

    prompts().answer(mb::Ok);
    // A missing file gives an empty result and one prompt naming the path. The dialog count stays
    // at 1, so no dialog is shown.
    EXPECT_EQ(consultas.ConsultaDesdeArchivo(QStringLiteral("Archivo"), path(QStringLiteral("falta.txt"))), QString());
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("No existe el archivo ") + path(QStringLiteral("falta.txt")) +
                                               QStringLiteral(" que desea consultar consulta "));
    EXPECT_EQ(lines.shows, 1);
}

TEST_P(ConsultaSearch, StartUpConfiguresTheProgramsLookupObject) {
    // Before the lookup library is installed, start-up's settings are kept all the same.
    LookupService::seam().setFactory(nullptr);
    LookupService::instance().setRutaMascaraConsultas(path(QStringLiteral("consultas.klb")));
    EXPECT_EQ(LookupService::instance().rutaMascaraConsultas(), path(QStringLiteral("consultas.klb")));

    // After installation, each setter on the service is forwarded to the shared lookup object that
    // gConsultas returns.
    installLookupService();
    LookupService& service = LookupService::instance();
    service.setConnString(QStringLiteral("Provider=SQLOLEDB;Server=s"));
    service.setUsarMascarasConsultas(true);
    service.setRutaMascaraConsultas(path(QStringLiteral("consultas.klb")));
    EXPECT_EQ(gConsultas().gConnString, QStringLiteral("Provider=SQLOLEDB;Server=s"));
    EXPECT_TRUE(gConsultas().gUsarMascarasConsultas);
    EXPECT_EQ(service.rutaMascaraConsultas(), gConsultas().gRutaMascaraConsultas);
}
