/*
 * Covers building a catalogue batch in V_MV_INSERT. It first tests the rules that choose the list
 * code, the price column, the source query and the insert parameters, then runs CrearCatalogo
 * against a test ERP. The build tests check that a run replaces the batch with one row per priced
 * line and that text a driver refuses is trimmed and logged. They also check that a cancel or a
 * failure leaves the earlier batch, and that catalogue 0 with no list reads active articles.
 */
#include "publication/CatalogueRows.h"
#include "UploadFixture.h"

#include "core/ConfigStore.h"
#include "platform/util/ErrorLog.h"

#include <QThread>

namespace {

TEST(CatalogueRowRules, ListCodeAndPriceClass) {
    struct ListCase {
        int32_t catalogue;
        QString listaPr, expected;
    } lists[] = {{15, "0002", "15"}, {0, "0002", "0002"}, {0, "", ""}, {0, " ", " "}, {2147483647, "", "2147483647"}};
    for (const ListCase& c : lists)
        EXPECT_EQ(catalogueListCode(c.catalogue, c.listaPr), c.expected) << c.catalogue;

    struct ClassCase {
        QString stored, column;
    } classes[] = {{"", "precio1"},   {"3", "precio3"}, {"8", "precio8"},
                   {"01", "precio1"}, {"9", "precio1"}, {" ", "precio1"}};
    for (const ClassCase& c : classes)
        EXPECT_EQ(priceColumn(priceClass(c.stored)), c.column) << c.stored.toStdString();

    // The list code is padded on the left to four characters, as IDLISTA is stored. Empty text
    // switches to unsuspended articles ordered by IDRUBRO and description.
    EXPECT_EQ(catalogueSourceQuery("15"), "SELECT * FROM  V_MA_PRECIOS WHERE  IDLISTA = '  15'");
    EXPECT_EQ(catalogueSourceQuery(" "), "SELECT * FROM  V_MA_PRECIOS WHERE  IDLISTA = '    '");
    EXPECT_EQ(catalogueSourceQuery(""), "SELECT *,IDTIPO AS TIPO, DESCRIPCION AS DESCRIPCIONARTICULO FROM  "
                                        "V_MA_ARTICULOS WHERE  SUSPENDIDO = 0 AND SUSPENDIDOV = 0 ORDER BY IDRUBRO, "
                                        "DESCRIPCION");
}

TEST(CatalogueRowRules, OneRowsValues) {
    CatalogueRow row;
    // Milliseconds are set so the expected values can show them cut off.
    row.fecha = QDateTime(QDate(2026, 12, 13), QTime(1, 2, 3, 456));
    row.idInsert = 12;
    row.idLista = QStringLiteral("12");
    row.marca = Variant::null();
    row.idArticulo = Variant(QStringLiteral("A-1 "));
    row.descripcion = Variant(QStringLiteral("Llave 1/2' O'Brien"));
    row.costo = Variant(Currency::fromDouble(1234.5));
    row.precio = Variant(Currency::fromDouble(99.99));
    // The statement has ten placeholders. The values must match them in order, and the size check
    // below holds them to that count.
    const QString statement = catalogueInsertStatement();
    EXPECT_EQ(statement,
              " INSERT INTO V_MV_INSERT (FECHACARGA, VigenciaDesde, VigenciaHasta , IdInsert, FINALIZADO,presentacion,"
              "Cantidad1,Cantidad2,Cantidad3,Cantidad4,Cantidad5,Cantidad6,Cantidad7,Cantidad8,Cantidad9,Cantidad10, "
              "IdLista,marca, IdArticulo,DescripcionArticulo, COSTO, PRECIO ) VALUES  (?, ?, ?,?, 0,'',0,0,0, "
              "0,0,0,0, 0,0, 0,?,?,?,? ,?,?)");
    const QDateTime second(QDate(2026, 12, 13), QTime(1, 2, 3));
    // Order: load date, valid-from date, valid-until date, IdInsert, list, marca, article,
    // description, cost, price.
    const std::vector<Variant> expected{Variant(second),
                                        Variant(second),
                                        Variant(QDateTime(QDate(9999, 12, 31), QTime(0, 0))),
                                        Variant(12LL),
                                        Variant("12"),
                                        Variant(""),
                                        Variant("A-1 "),
                                        Variant("Llave 1/2' O'Brien"),
                                        Variant("1234.5"),
                                        Variant("99.99")};
    bool dropped = false;
    const std::vector<Variant> values = catalogueInsertValues(row, &dropped);
    EXPECT_EQ(values, expected) << "dates to the second, Null as '', money with a point, texts as they are";
    EXPECT_EQ(values.size(), size_t(statement.count(u'?')));
    EXPECT_FALSE(dropped);
    row.costo = Variant::null();
    // Index 8 is COSTO. A Null cost becomes empty text like the Null marca.
    EXPECT_EQ(catalogueInsertValues(row)[8], Variant(""));

    // A NUL (or half a surrogate pair) no driver takes is left out, and the caller told.
    row.descripcion = Variant(QStringLiteral("Tuerca") + QChar(0) + QStringLiteral(" 3/8 ") + QChar(0xD800) +
                              QStringLiteral("\U0001F680"));
    // The NUL and the lone high surrogate go, and the complete pair after them stays.
    EXPECT_EQ(catalogueInsertValues(row, &dropped)[7], Variant(QStringLiteral("Tuerca 3/8 \U0001F680")));
    EXPECT_TRUE(dropped);
}

class CatalogueBuildTest : public ErpTest {
protected:
    QString erpText(const QString& sql) { return gDB().gCnn().execute(sql).value(QStringLiteral("c")).toString(); }
    // Counts the V_MV_INSERT rows of one IdInsert. Any extra condition is appended to the WHERE
    // clause as it is.
    long batch(int catalogue, const QString& where = QString()) {
        return erpCount(
            QStringLiteral("SELECT COUNT(*) AS n FROM V_MV_INSERT WHERE IdInsert = %1 %2").arg(catalogue).arg(where));
    }
};

TEST_F(CatalogueBuildTest, TheBatchIsReplacedWithTheListsPricedLines) {
    makeErp(60);
    // Quotes, a double quote and a backslash-n in one description check that text reaches the
    // batch unaltered.
    erp("UPDATE V_MA_PRECIOS SET DescripcionArticulo = 'Tuerca ''3/8\"'' \\n' WHERE IdArticulo = "
        "(SELECT MIN(IdArticulo) FROM V_MA_PRECIOS WHERE IdLista = '   1' AND precio1 > 0)");
    // The last article gets price zero, so priced lines exclude it.
    erp("UPDATE V_MA_PRECIOS SET precio1 = 0 WHERE IdArticulo = "
        "(SELECT MAX(IdArticulo) FROM V_MA_PRECIOS WHERE IdLista = '   1')");
    const long priced = erpCount("SELECT COUNT(*) AS n FROM V_MA_PRECIOS WHERE IdLista = '   1' AND precio1 > 0");
    ASSERT_GT(priced, 5);

    // Two runs must leave one batch: the second replaces the first, so the count still equals the
    // priced lines.
    for (int run = 0; run < 2; ++run) {
        const CatalogueBuildResult r = CrearCatalogo(1);
        EXPECT_EQ(r.end, CatalogueBuild::Built);
        EXPECT_EQ(r.rows, priced);
        EXPECT_TRUE(r.title.startsWith("Publicar Catalogo Nro 1 ")) << r.title.toStdString();
        EXPECT_TRUE(r.title.endsWith(" Clase de precio 1")) << r.title.toStdString();
    }
    EXPECT_EQ(batch(1), priced);
    // Every row is written unfinished, under the unpadded list code, and valid until 9999-12-31.
    EXPECT_EQ(batch(1, "AND FINALIZADO = 0 AND IdLista = '1' AND VigenciaHasta >= '9999-12-31'"), priced);
    EXPECT_EQ(erpCount("SELECT COUNT(*) AS n FROM V_MV_INSERT WHERE DescripcionArticulo = 'Tuerca ''3/8\"'' \\n'"), 1);
    EXPECT_EQ(m_banner.events.front(), "inicio Preparando informacion");
    EXPECT_EQ(m_banner.events.back(), "cerrar");
}

TEST_F(CatalogueBuildTest, ANulInAnArticleTextIsLeftOutAndTheRowLogged) {
    makeErp(60);
    const QString code = erpText("SELECT LTRIM(MIN(IdArticulo)) AS c FROM V_MA_PRECIOS WHERE IdLista = '   1' AND "
                                 "precio1 > 0");
    // The NUL is put into the stored description through SQL, so CrearCatalogo meets it as row
    // data.
    erp("UPDATE V_MA_PRECIOS SET DescripcionArticulo = 'Tuerca' || char(0) || ' 3/8' WHERE LTRIM(IdArticulo) = '" +
        code + "'");
    const long priced = erpCount("SELECT COUNT(*) AS n FROM V_MA_PRECIOS WHERE IdLista = '   1' AND precio1 > 0");

    const CatalogueBuildResult r = CrearCatalogo(1);
    EXPECT_EQ(r.rows, priced) << "every other row is written";
    EXPECT_EQ(batch(1), priced);
    EXPECT_EQ(erpText("SELECT DescripcionArticulo AS c FROM V_MV_INSERT WHERE IdInsert = 1 AND LTRIM(IdArticulo) = '" +
                      code + "'"),
              QStringLiteral("Tuerca 3/8"));
    const QString log = readAll(path(QString::fromLatin1(errorlog::FileName)));
    // The log line names the article code after the table.
    EXPECT_TRUE(log.contains("CrearCatalogo Mensaje V_MV_INSERT " + code + ": se quitaron")) << log.toStdString();
}

TEST_F(CatalogueBuildTest, ACancelOrAFailureKeepsThePreviousBatch) {
    makeErp(60);
    const long before = batch(1);
    ASSERT_GT(before, 0);

    // Cancel pressed while the third article is shown. The banner shows an article every few dozen
    // milliseconds: the operator looks at the first two for a moment.
    m_banner.onLine = [this, n = 0](const QString&) mutable {
        if (++n == 3)
            WorkGuard::requestStop();
        else
            QThread::msleep(60);
    };
    EXPECT_EQ(CrearCatalogo(1).end, CatalogueBuild::Cancelled);
    EXPECT_EQ(batch(1), before);
    EXPECT_NE(m_banner.events.back(), "cerrar") << "the cancel stays pending for the run";
    m_banner.onLine = nullptr;
    WorkGuard::clearStop(); // the run's banner closes

    // A Null price makes the next build fail with error number 94 partway through. The count taken
    // before must still hold.
    erp("UPDATE V_MA_PRECIOS SET precio1 = NULL WHERE IdArticulo = (SELECT MAX(IdArticulo) FROM V_MA_PRECIOS)");
    EXPECT_EQ(raised([] { CrearCatalogo(1); }).info().number, 94);
    EXPECT_EQ(batch(1), before);
    EXPECT_EQ(m_banner.events.back(), "cerrar");
}

TEST_F(CatalogueBuildTest, CatalogueZeroWithoutAListTakesTheActiveArticles) {
    makeErp(40);
    // Emptying GOUR_LISTAPR sends catalogue 0 to the article table, and class 3 makes precio3 the
    // price. Only active articles priced above zero count.
    erp("UPDATE TA_CONFIGURACION SET VALOR = '' WHERE CLAVE = 'GOUR_LISTAPR'");
    erp("UPDATE TA_CONFIGURACION SET VALOR = '3' WHERE CLAVE = 'GOUR_ClasePr'");
    const long expected =
        erpCount("SELECT COUNT(*) AS n FROM V_MA_ARTICULOS WHERE suspendido = 0 AND suspendidoV = 0 AND precio3 > 0");
    const CatalogueBuildResult r = CrearCatalogo(0);
    EXPECT_EQ(r.rows, expected);
    EXPECT_EQ(batch(0, "AND IdLista = ''"), expected);
    // Each written row carries its article's precio3 as PRECIO and its IDTIPO as marca, with a
    // missing type stored as empty text.
    EXPECT_EQ(erpCount("SELECT COUNT(*) AS n FROM V_MV_INSERT m JOIN V_MA_ARTICULOS a ON a.IdArticulo = m.IdArticulo "
                       "WHERE m.IdInsert = 0 AND m.PRECIO = a.precio3 AND m.marca = IFNULL(a.IDTIPO, '')"),
              expected);
}

} // namespace
