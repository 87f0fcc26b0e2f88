// What reaches the web tables: rows of a small ERP written out one by one, texts that must arrive byte
// for byte, each single-phase mode, and a full run on the sample ERP compared with the ERP itself.
#include "UploadFixture.h"

#include "publisher/EnviarCatalogoWeb.h"
#include "publisher/WebTableWriter.h"

using namespace Qt::StringLiterals;

namespace {

// Rows every test here starts from; the sample's own rows of these tables are removed first.
const char* SmallErp = R"sql(
DELETE FROM V_TA_RUBROS;
DELETE FROM V_MA_ARTICULOS;
DELETE FROM V_MA_PRECIOS;
DELETE FROM Vt_Clientes;
INSERT INTO V_TA_RUBROS (idRubro, Descripcion) VALUES ('   1', 'Ferretería');
INSERT INTO V_TA_RUBROS (idRubro, Descripcion) VALUES ('  12', 'O''Brien \ barra final\');
INSERT INTO V_TA_RUBROS (idRubro, Descripcion) VALUES ('  15', NULL);
INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, Presentacion, idRubro, Exento, precio1, precio2, precio3,
  precio4, precio5, precio6, precio7, precio8, cantidadpropuesta, fhultimocosto, codigobarra, tasaiva, suspendido,
  suspendidoV) VALUES
  ('                        1', 'Tornillo 1/4" ''O''Brien''', 'x 100', '  12', 1, 12.5, 0, 0.3333, 1234, 1, 2, 3,
   8.75, 6, '2025-03-04 00:00:00', '779123', 21, 0, 0),
  ('                        2', 'Texto \n literal 🍕', NULL, '  15', 0, 100, 100, 100, 100, 100, 100, 100, 100, NULL,
   '2025-03-04 14:35:07', NULL, 0, 0, 0),
  ('                        3', 'Suspendido', '', '   1', 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL, NULL, 21, 1, 0),
  ('                        4', 'Sin venta', '', '   1', 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL, NULL, 21, 0, 1),
  ('                        5', 'Peña Ávila\', '', '   1', NULL, 7, 7, 7, 7, 7, 7, 7, 7, 1.5, NULL, 'C\D', NULL, 0, 0);
INSERT INTO V_MA_PRECIOS (IdLista, Nombre, IdArticulo, TIPOLISTA, precio1, precio2, precio3, precio4, precio5,
  precio6, precio7, precio8, precio9, precio10, ConIva) VALUES
  ('   1', ' General', '                        1', 'V', 100, 0, -5, 0.3333, 10, 10, 10, 10, 999, 998, 'N'),
  ('   1', ' General', '                        2', 'V', 100, 100, 100, 100, 100, 100, 100, 100, 1, 1, 'S'),
  ('   1', ' General', 'ZZ', 'V', 50, 50, 50, 50, 50, 50, 50, 50, 1, 1, ''),
  ('   2', 'Mayorista ''A''', '                        1', 'V', 10, 10, 10, 10, 10, 10, 10, 10, 1, 1, NULL),
  ('   9', 'Compras', '                        1', 'C', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 'N');
INSERT INTO Vt_Clientes (codigo, codigoopcional, razon_social, calle, numero, piso, departamento, localidad,
  numero_documento, iva, clase, descuento, idvendedor, TELEFONO, mail, idlista, idvendedor1, idvendedor2, idvendedor3,
  idvendedor4, idvendedor5, clave, dada_de_baja, BLOQUEO) VALUES
  ('     1', NULL, 'Peña<TAB>Ávila O''Connor', 'Güemes', 742, NULL, NULL, 'Ñorquín', NULL, NULL, NULL, NULL, '   4',
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '  p''ss\wörd 🔑  ', 0, 0),
  ('     2', 'X', 'De baja', '', 1, '', '', '', '', '1', 1, 0, '', '', '', '', '', '', '', '', '', 'x', 1, 0),
  ('     3', 'Y', 'Bloqueado', '', 1, '', '', '', '', '1', 1, 0, '', '', '', '', '', '', '', '', '', 'y', 0, 1),
  ('     4', 'C-4', 'Émile\', 'San Martín', NULL, '3', 'B', 'Rosario', '20-1-1', '6', 3, 12.5, '  2', 'tel',
   'a@b.c', '   2', ' 1', '  2', '   3', '4', '5', 'a;b=c', 0, 0);
)sql";

// The codes lose the ERP's leading blanks, and the NULL description arrives empty. The entries are
// in plain string order: '|' sorts after every digit, so "12" and "15" come before "1|".
const std::vector<QString> Rubros{
    u"12|O'Brien \\ barra final\\"_s,
    u"15|"_s,
    u"1|Ferretería"_s,
};
// Only articles 1 and 2 are active and in list 1: 3 is suspended, 4 has suspendidoV set, and 5 is
// in no price list. Each description is the ERP description, a space, then the presentation, so a
// NULL presentation leaves a trailing space. precio9 and precio10 repeat precio8. A midnight time
// is dropped from fhultimocosto and other times are kept.
const std::vector<QString> ArticulosOfList1{
    u"1|Tornillo 1/4\" 'O'Brien' x 100|12|0|0|1|12.5|0|0.3333|1234|1|2|3|8.75|8.75|8.75||6|2025-03-04|779123"_s,
    u"2|Texto \\n literal 🍕 |15|0|0|0|100|100|100|100|100|100|100|100|100|100||0|2025-03-04 14:35:07|"_s,
};
// Article 5 is in no price list, so it is sent only when articles go without a list. Its NULL
// Exento and NULL date arrive empty.
const QString Articulo5 = u"5|Peña Ávila\\ |1|0|0||7|7|7|7|7|7|7|7|7|7||1.5||C\\D"_s;
// List 9 is a purchase list ('C'), so none of its rows are sent.
const std::vector<QString> PreciosOfList1{
    // ConIva N, rate 21: 100 -> 121, 0 and -5 stay, 0.3333 -> 0.3333 + 0.07; precio9/10 repeat precio8.
    u"1|General|1|121|0|-5|0.4033|12.1|12.1|12.1|12.1|12.1|12.1"_s,
    u"1|General|2|100|100|100|100|100|100|100|100|100|100"_s,            // ConIva S: as listed
    u"1|General|ZZ|60.5|60.5|60.5|60.5|60.5|60.5|60.5|60.5|60.5|60.5"_s, // no article: rate 21
};
// List 2 is sent only when prices go without a list.
const QString PrecioOfList2 = u"2|Mayorista 'A'|1|12.1|12.1|12.1|12.1|12.1|12.1|12.1|12.1|12.1|12.1"_s;
// Clients 2 and 3 are left out because one is dada de baja and the other is blocked. The client
// codes and client 4's idlista keep their leading blanks, while client 4's idvendedor fields
// arrive trimmed and its NULL numero arrives as 0.
const std::vector<QString> Clientes{
    // NULLs as the query replaces them, names without accents or tabs, the password without its leading blanks.
    QStringList{u"     1"_s,
                {},
                u"Pena Avila O'Connor"_s,
                u"Guemes"_s,
                u"742"_s,
                {},
                {},
                u"Norquin"_s,
                {},
                u"1"_s,
                u"1"_s,
                u"0"_s,
                u"4"_s,
                {},
                {},
                {},
                {},
                {},
                {},
                {},
                {},
                {},
                u"p'ss\\wörd 🔑  "_s}
        .join(u'|'),
    QStringList{u"     4"_s, u"C-4"_s, u"Emile\\"_s, u"San Martin"_s, u"0"_s, u"3"_s,   u"B"_s,     u"Rosario"_s,
                u"20-1-1"_s, u"6"_s,   u"3"_s,       u"12.5"_s,       u"2"_s, u"tel"_s, u"a@b.c"_s, u"   2"_s,
                u"1"_s,      u"2"_s,   u"3"_s,       u"4"_s,          u"5"_s, {},       u"a;b=c"_s}
        .join(u'|'),
};

class UploadRows : public UploadTest {
protected:
    void SetUp() override {
        UploadTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        makeErp(1);
        // The tab placeholder is replaced by a real tab before the script runs, so the client name
        // holds a tab that the upload must remove.
        erp(QString::fromUtf8(SmallErp).replace(u"<TAB>"_s, u"\t"_s));
    }

public:
    std::vector<QString> rubros() { return webRows(u"SELECT idrubro, descripcion FROM rubros"_s); }
    std::vector<QString> articulos() {
        return webRows(u"SELECT idarticulo, descripcion, idrubro, impuestos, tasaiva, exento, precio1, precio2, "
                       "precio3, precio4, precio5, precio6, precio7, precio8, precio9, precio10, idlista, "
                       "cant_propuesta, fhultimocosto, codbarra FROM articulos"_s);
    }
    std::vector<QString> precios() { return webRows(u"SELECT * FROM precios"_s); }
    std::vector<QString> clientes() { return webRows(u"SELECT * FROM clientes"_s); }
};

TEST_F(UploadRows, AFullRunReplacesEachTableWithTheErpRows) {
    // These old rows must be gone after the run, since each table is replaced as a whole.
    web(u"INSERT INTO rubros VALUES ('viejo', 'se va')"_s);
    web(u"INSERT INTO precios (idlista) VALUES ('viejo')"_s);
    QString list;
    RecordingWindow window;
    EXPECT_EQ(EnviarCatalogoWeb(QString(), &window, QString(), 0, list), UploadOutcome::Finished);

    EXPECT_EQ(list, u"1"_s) << "the price list comes back from IDLISTA_ENVIAR_WEB";
    EXPECT_EQ(rubros(), Rubros);
    EXPECT_EQ(articulos(), ArticulosOfList1) << "list 1's active articles";
    EXPECT_EQ(precios(), PreciosOfList1);
    EXPECT_EQ(clientes(), Clientes);
    // With no mode, the window gets no lines.
    EXPECT_TRUE(window.info.empty()) << "a run without a mode shows its progress on the banner";
    const std::vector<QString>& e = m_banner.events;
    EXPECT_EQ(e.front(), u"inicio Enviando informacion"_s);
    for (const QString& line :
         {u"mostrar enviando Rubros"_s, u"mostrar Enviando Rubros, Procesando 3 de 3"_s,
          u"mostrar Enviando clientes, Procesando 2 de 2"_s, u"mostrar Enviando Articulos, Procesando 2 de 2"_s,
          u"mostrar Procesando precios|Aguarde por favor"_s, u"mostrar Enviando Precios, Procesando 3 de 3"_s})
        EXPECT_NE(std::find(e.begin(), e.end(), line), e.end()) << line.toStdString();
    EXPECT_NE(e.back(), u"cerrar"_s) << "the banner stays open for the caller";
}

TEST_F(UploadRows, EachSinglePhaseModeSendsItsTableAloneAndReportsOnTheLabel) {
    struct Case {
        QString mode;
        QString table;
        std::function<std::vector<QString>(UploadRows&)> rows;
        std::vector<QString> expected;
        long count;
    };
    // Without a price list, articles include article 5 and prices include list 2. The lists are
    // sorted to match the order the rows come back in.
    std::vector<QString> allArticulos = ArticulosOfList1;
    allArticulos.push_back(Articulo5);
    std::sort(allArticulos.begin(), allArticulos.end());
    std::vector<QString> allPrecios = PreciosOfList1;
    allPrecios.push_back(PrecioOfList2);
    std::sort(allPrecios.begin(), allPrecios.end());
    const Case cases[] = {
        {u"rubros"_s, u"rubros"_s, &UploadRows::rubros, Rubros, 3},
        {u"clientes"_s, u"clientes"_s, &UploadRows::clientes, Clientes, 2},
        // Without a price list: every active article, and every sale list.
        {u"articulos"_s, u"articulos"_s, &UploadRows::articulos, allArticulos, 3},
        {u"precios"_s, u"precios"_s, &UploadRows::precios, allPrecios, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        // All four tables are emptied first, so a zero count in the other three proves the mode
        // touched only its own table.
        for (const char* t : {"rubros", "clientes", "articulos", "precios"})
            web(u"DELETE FROM "_s + QLatin1String(t));
        m_banner.events.clear();
        QString list;
        RecordingWindow window;
        EXPECT_EQ(EnviarCatalogoWeb(QString(), &window, c.mode, 2, list), UploadOutcome::Finished);
        EXPECT_EQ(c.rows(*this), c.expected);
        for (const char* t : {"rubros", "clientes", "articulos", "precios"})
            if (c.table != QLatin1String(t)) {
                EXPECT_EQ(webCount(QLatin1String(t)), 0) << t;
            }
        EXPECT_TRUE(list.isEmpty()) << "a single phase leaves the price list as given";
        ASSERT_FALSE(window.info.empty());
        EXPECT_EQ(window.info.front(), u"2 Enviando..."_s);
        EXPECT_EQ(window.info.back(), u"2 Listo."_s);
        // For example, "2 Procesando 3 de 3" for rubros. The articulos case is not checked for
        // this line.
        const QString last = QStringLiteral("2 Procesando %1 de %1").arg(c.count);
        if (c.mode != u"articulos") {
            EXPECT_NE(std::find(window.info.begin(), window.info.end(), last), window.info.end());
        }
        EXPECT_EQ(std::count(m_banner.events.begin(), m_banner.events.end(), u"inicio Enviando informacion"_s), 0)
            << "single phases open no banner";
    }
}

// Checks the stored bytes: a literal backslash and n, a four-byte emoji, accented letters, a
// trailing backslash and the trailing space from the missing presentation.
TEST_F(UploadRows, TextsArriveByteForByte) {
    QString list;
    ASSERT_EQ(EnviarCatalogoWeb(QString(), nullptr, u"articulos"_s, 0, list), UploadOutcome::Finished);
    // Compared as the bytes the server holds, not only as read back.
    const std::vector<QString> hex = webRows(u"SELECT HEX(descripcion) FROM articulos WHERE idarticulo IN ('2','5')"_s);
    std::vector<QString> expected{
        QString::fromLatin1(QStringLiteral("Texto \\n literal 🍕 ").toUtf8().toHex().toUpper()),
        QString::fromLatin1(QStringLiteral("Peña Ávila\\ ").toUtf8().toHex().toUpper()),
    };
    // Sorted so the expected rows are in the same order as the rows read back.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hex, expected);
    ASSERT_EQ(EnviarCatalogoWeb(QString(), nullptr, u"clientes"_s, 0, list), UploadOutcome::Finished);
    // The password keeps its quote, its backslash and its trailing blanks.
    EXPECT_EQ(webRows(u"SELECT HEX(clave) FROM clientes WHERE codigo = '     1'"_s),
              std::vector<QString>{QString::fromLatin1(u"p'ss\\wörd 🔑  "_s.toUtf8().toHex().toUpper())})
        << "the password as stored, trailing blanks included";
}

class SampleUpload : public UploadTest {};

TEST_F(SampleUpload, AFullRunOfTheSampleErpSendsWhatTheErpHolds) {
    makeErp(300);
    QString list;
    ASSERT_EQ(EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list), UploadOutcome::Finished);
    // Each web count must equal the ERP's count under the filters the run applies: active clients,
    // and list 1's sale rows and active articles.
    EXPECT_EQ(webCount(u"rubros"_s), erpCount(u"SELECT COUNT(*) AS n FROM V_TA_RUBROS"_s));
    EXPECT_EQ(webCount(u"clientes"_s),
              erpCount(u"SELECT COUNT(*) AS n FROM Vt_Clientes WHERE dada_de_baja = 0 AND BLOQUEO = 0"_s));
    EXPECT_EQ(webCount(u"articulos"_s),
              erpCount(u"SELECT COUNT(*) AS n FROM V_MA_ARTICULOS a JOIN V_MA_PRECIOS b ON a.IdArticulo = "
                       "b.IdArticulo WHERE b.TIPOLISTA = 'V' AND b.IdLista = '   1' AND a.suspendido = 0 AND "
                       "a.suspendidoV = 0"_s));
    EXPECT_EQ(webCount(u"precios"_s),
              erpCount(u"SELECT COUNT(*) AS n FROM V_MA_PRECIOS WHERE TIPOLISTA = 'V' AND IdLista = '   1'"_s));

    // Every description and password as the ERP holds it.
    std::vector<QString> descriptions;
    // The expected descriptions are built in SQLite the same way the run builds them: the id
    // without leading blanks, then the description, a space and the presentation (empty when
    // NULL).
    Recordset rs = gDB().gCnn().execute(
        u"SELECT LTRIM(a.IdArticulo) AS id, a.Descripcion || ' ' || IFNULL(a.Presentacion, '') AS d FROM "
        "V_MA_ARTICULOS a JOIN V_MA_PRECIOS b ON a.IdArticulo = b.IdArticulo WHERE b.TIPOLISTA = 'V' AND "
        "b.IdLista = '   1' AND a.suspendido = 0 AND a.suspendidoV = 0"_s);
    for (; !rs.eof(); rs.moveNext())
        descriptions.push_back(rs.value(u"id"_s).toString() + u'|' + rs.value(u"d"_s).toString());
    std::sort(descriptions.begin(), descriptions.end());
    EXPECT_EQ(webRows(u"SELECT idarticulo, descripcion FROM articulos"_s), descriptions);

    std::vector<QString> keys;
    // The expected passwords lose only their leading blanks, and a NULL password becomes an empty
    // one.
    rs = gDB().gCnn().execute(u"SELECT codigo, LTRIM(IFNULL(clave, '')) AS clave FROM Vt_Clientes WHERE "
                              "dada_de_baja = 0 AND BLOQUEO = 0"_s);
    for (; !rs.eof(); rs.moveNext())
        keys.push_back(rs.value(u"codigo"_s).toString() + u'|' + rs.value(u"clave"_s).toString());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(webRows(u"SELECT codigo, clave FROM clientes"_s), keys);
}

TEST_F(SampleUpload, ALargeCatalogueIsSentWhole) {
    // Thousands of articles: one condition term per article would pass the databases' expression limits.
    makeErp(2600, false);
    QFile::remove(path(u"ImagenesWeb/thumbs3/logo.bmp"_s)); // no logo to upload here
    // Catalogue 7 lists every article, so every active one is sent.
    erp(u"INSERT INTO V_MV_INSERT (IdInsert, FINALIZADO, IdArticulo) SELECT 7, 0, IdArticulo FROM V_MA_ARTICULOS"_s);
    // An article that is not in the catalogue must survive the run, hence the 1 + count below.
    web(u"INSERT INTO articulos (idarticulo, descripcion) VALUES ('ajeno', 'otro catálogo')"_s);
    QString list;
    ASSERT_EQ(EnviarCatalogoWeb(u"7"_s, nullptr, QString(), 0, list, storedUploadSettings()), UploadOutcome::Finished);
    EXPECT_EQ(webCount(u"articulos"_s),
              1 + erpCount(u"SELECT COUNT(*) AS n FROM V_MA_ARTICULOS WHERE suspendido = 0 AND suspendidoV = 0"_s))
        << "the catalogue's articles are replaced; others stay";
    // Only the rubros that the active articles use are sent.
    EXPECT_EQ(webCount(u"rubros"_s),
              erpCount(u"SELECT COUNT(DISTINCT idRubro) AS n FROM V_MA_ARTICULOS WHERE suspendido = 0 AND "
                       "suspendidoV = 0"_s));
}

} // namespace

namespace {

TEST_F(SampleUpload, ARowRejectedWhileTheNextBatchIsBuiltIsLeftOutAlone) {
    // Enough articles for several batches; the rejected one is in the first, which the server inserts
    // while the run builds the second.
    makeErp(2600);
    // The constraint refuses only article 1005.
    web(u"ALTER TABLE articulos ADD CONSTRAINT sin_1005 CHECK (idarticulo <> '1005')"_s);
    prompts().answer(mb::Ignore);
    RecordingWindow window;
    QString list;
    EXPECT_EQ(EnviarCatalogoWeb(QString(), &window, u"articulos"_s, 0, list), UploadOutcome::Finished);
    const long active =
        erpCount(u"SELECT COUNT(*) AS n FROM V_MA_ARTICULOS WHERE suspendido = 0 AND suspendidoV = 0"_s);
    // Guards that the run needs more than two batches, so the refusal in the first batch comes
    // while a later batch is being built.
    ASSERT_GT(active, 2 * WebTableWriter::BatchRows);
    EXPECT_EQ(webCount(u"articulos"_s), active - 1);
    // Its neighbours 1004 and 1006 arrive, so only the refused row was left out and not the rest
    // of its batch.
    EXPECT_EQ(webRows(u"SELECT idarticulo FROM articulos WHERE idarticulo IN ('1004', '1005', '1006')"_s),
              (std::vector<QString>{u"1004"_s, u"1006"_s}));
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_TRUE(prompts().records().front().text.contains(u"articulos 1005"_s))
        << "the box names the row: " << prompts().records().front().text.toStdString();
    // The window, labelled 0, records the failed insert.
    EXPECT_NE(std::find(window.info.begin(), window.info.end(), u"0 Error al insertar"_s), window.info.end());
}

} // namespace
