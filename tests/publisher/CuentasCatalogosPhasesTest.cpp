// The shop account with its logo, the catalogue's lines with their discounts, and the salespeople, as
// the web tables receive them from the sample ERP; the catalogue sent whole or not at all.
#include "UploadFixture.h"

#include "core/ConfigStore.h"
#include "core/StartupSettings.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/RunMode.h"
#include "platform/util/Seam.h"
#include "platform/util/TextRules.h"
#include "publisher/EnviarCatalogoWeb.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// The helpers read and write the sample ERP directly. Each test can then compare what an upload
// put into the web tables with the ERP's own rows and settings.
class CatalogueRows : public UploadTest {
protected:
    /// The uploads go to the test FTP server, into a remote folder of the test's own.
    void useFtp(const FtpServer& ftp) {
        m_ftp.use(ftp);
        // The trailing slash matters: the first test reads DIR_WEB_IMG_TMP back as m_ftp.remote +
        // "/logos", the folder where the logo is uploaded.
        setting(u"DIR_WEB_IMG"_s, m_ftp.remote + u'/');
    }
    /// Column c of a one-row ERP query.
    QString erpValue(const QString& sql) { return gDB().gCnn().execute(sql).value(u"c"_s).toString(); }
    void setting(const QString& key, const QString& value) {
        // The key is upper-cased before it is matched against CLAVE, so callers pass names such as
        // PreciosFinales as written. This is only an UPDATE: a key without a row changes nothing.
        erp(u"UPDATE TA_CONFIGURACION SET VALOR = '"_s + value + u"' WHERE CLAVE = '"_s + key.toUpper() + u"'"_s);
    }
    QString logoName() const {
        const QDate d = FechaServidor().date();
        // The account code is followed by the server date's day, month and year without padding.
        // For example, day 2 of month 3 of 2026 gives DEMO01232026.bmp.
        return u"DEMO01%1%2%3.bmp"_s.arg(d.day()).arg(d.month()).arg(d.year());
    }
    /// The catalogue's lines as the ERP holds them: code, description, category and its name, trimmed.
    std::vector<QString> erpLines(int catalogue) {
        // The line's own description is used unless it is NULL or empty, in which case the article
        // master's is used. The left joins keep lines whose article or category is missing.
        Recordset rs = gDB().gCnn().execute(
            u"SELECT a.IdArticulo AS id, CASE WHEN a.DescripcionArticulo IS NULL OR a.DescripcionArticulo = '' "
            "THEN b.Descripcion ELSE a.DescripcionArticulo END AS d, b.idRubro AS r, c.Descripcion AS n FROM "
            "V_MV_INSERT a LEFT JOIN V_MA_ARTICULOS b ON a.IdArticulo = b.IdArticulo LEFT JOIN V_TA_RUBROS c ON "
            "b.idRubro = c.idRubro WHERE a.IdInsert = "_s +
            QString::number(catalogue));
        std::vector<QString> out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList v;
            for (const char* c : {"id", "d", "r", "n"})
                v << vb::trim(rs.value(QLatin1String(c)).toString());
            out.push_back(v.join(u'|'));
        }
        // Sorted, so the comparison with the web rows does not depend on the order the query
        // returns.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Tests that never call useFtp still pass this account's settings to the upload.
    ShopFtpAccount m_ftp;
};

TEST_F(CatalogueRows, ACatalogueRunSendsTheAccountItsLogoAndItsLines) {
    FtpServer ftp;
    REQUIRE_FTP(ftp);
    // The same run is checked twice: once with the web store's row in the sample ERP and once
    // without it, since that row decides whether articles are sent.
    for (const bool storeRow : {true, false}) {
        SCOPED_TRACE(storeRow ? "with the web store's row" : "without it");
        makeErp(60, storeRow);
        useFtp(ftp);
        for (const char* t : {"cuentas", "catalogos", "articulos", "rubros"})
            web(u"DELETE FROM "_s + QLatin1String(t));
        // Catalogue 1's old line 'viejo' must be replaced, while catalogue 2 belongs to another
        // catalogue and must survive. That is the "+ 1" in the count below.
        web(u"INSERT INTO catalogos (idCatalogo, idcliente, idArticulo) VALUES (1, 'DEMO01', 'viejo'), "
            "(2, 'DEMO01', 'otro catalogo')"_s);
        RecordingWindow window;
        QString list;
        // "1" sends only catalogue 1; the full run further down passes an empty string instead.
        ASSERT_EQ(EnviarCatalogoWeb(u"1"_s, &window, QString(), 0, list, storedUploadSettings(m_ftp.account)),
                  UploadOutcome::Finished);

        const QString logo = logoName();
        // The address is the street and the town joined without a separator, and the last column
        // holds the dated logo name.
        EXPECT_EQ(webRows(u"SELECT * FROM cuentas"_s),
                  std::vector<QString>{u"DEMO01|Ferretería O'Brien & Cía.|+54 11 4555-0000|ventas@example.com|"
                                       "+54 11 4555-0000|Av. Siempre Viva 742San Martín (1650)|"_s +
                                       logo});
        // The uploaded logo must be the same bytes as the shop's logo.bmp, stored under the dated
        // name in the logos folder.
        EXPECT_EQ(readBytes(m_ftp.server.local(u'/' + m_ftp.remote + u"/logos/"_s + logo)),
                  readBytes(path(u"ImagenesWeb/thumbs3/logo.bmp"_s)))
            << "the dated copy of the logo, byte for byte";
        // The dated copy is also kept beside the original in the local thumbs folder.
        EXPECT_TRUE(QFile::exists(path(u"ImagenesWeb/thumbs3/"_s + logo)));
        EXPECT_EQ(vb::trim(Cfg(u"DIR_WEB_IMG_TMP"_s)), m_ftp.remote + u"/logos"_s);

        EXPECT_EQ(
            webRows(u"SELECT idArticulo, descripcion, idrubro, nombre_rubro FROM catalogos WHERE idCatalogo = 1"_s),
            erpLines(1));
        EXPECT_EQ(webRows(u"SELECT DISTINCT idcliente, vigencia_desde, vigencia_hasta FROM catalogos WHERE "
                          "idCatalogo = 1"_s),
                  std::vector<QString>{u"DEMO01|2026-03-02|9999-12-31"_s});
        // Catalogue 2's row is the one extra row.
        EXPECT_EQ(webCount(u"catalogos"_s), long(erpLines(1).size()) + 1) << "other catalogues stay";
        EXPECT_EQ(webCount(u"articulos"_s) > 0, !storeRow) << "the articles go only without the store's row";
        ASSERT_FALSE(window.picMsg.empty());
        // The final progress message shows the line count twice, for example "Leidos: 12 de 12"
        // for 12 lines.
        EXPECT_EQ(window.picMsg.back(), u"Leidos: %1 de %1"_s.arg(erpLines(1).size()));
        EXPECT_TRUE(window.grabado.back().startsWith(u"INSERTANDO ARTICULO "_s));
    }
}

// Expected discounts are the percentage below the sale price. With PreciosFinales SI, taxes are
// added first: 100 at 21% is 121, and 90.75 is (121 - 90.75) / 121 = 25%. With NO it is (100 -
// 90.75) / 100 = 9.25%. An offer replaces the price, so 80 against 100 gives 20. A price above
// gives a negative discount, such as -10. A missing list, price row or sale price gives 0.
TEST_F(CatalogueRows, TheLineDiscountIsMeasuredFromTheListsSalePrice) {
    makeErp(20);
    // Removing the logo keeps these runs clear of the logo upload step.
    QFile::remove(path(u"ImagenesWeb/thumbs3/logo.bmp"_s));
    // With both tables emptied, each catalogue n holds exactly one line, and only that case's
    // price row can match it.
    erp(u"DELETE FROM V_MV_INSERT"_s);
    erp(u"DELETE FROM VT_MA_PRECIOS_ARTICULOS"_s);
    const struct Case {
        const char* what;
        const char* finals;
        const char* list;
        const char* salePrice; ///< PRECIO4, the configured class; NULL: no price row
        const char* taxes;
        const char* price;
        const char* offer;
        const char* discount;
    } cases[] = {
        {"taxes added to final prices", "SI", "   1", "100", "21", "90.75", "NULL", "25"},
        {"the word in any case", " si ", "   1", "100", "21", "90.75", "NULL", "25"},
        {"taxes left out of prices without them", "NO", "   1", "100", "21", "90.75", "NULL", "9.25"},
        {"a line without a list", "SI", "", "100", "21", "50", "NULL", "0"},
        {"no sale price", "SI", "   1", "0", "0", "50", "NULL", "0"},
        {"no price row", "SI", "   1", nullptr, nullptr, "50", "NULL", "0"},
        {"above the sale price", "SI", "   1", "100", "0", "110", "0", "-10"},
        {"the sale price itself", "NO", "   1", "100", "5", "100", "NULL", "0"},
        {"an offer is the price", "NO", "   1", "100", "0", "100", "80", "20"},
        {"four decimals", "NO", "   1", "3", "0", "1", "NULL", "66.6667"},
    };
    // n gives each case its own catalogue number and article code, D1 to D10, so earlier cases'
    // rows never meet it.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const QString article = u"D%1"_s.arg(n);
        setting(u"PreciosFinales"_s, QLatin1String(c.finals));
        // A null salePrice leaves the article with no price row at all, which is the "no price
        // row" case.
        if (c.salePrice)
            erp(u"INSERT INTO VT_MA_PRECIOS_ARTICULOS (IDARTICULO, IDLISTA, TIPOLISTA, PRECIO4, Impuestos) VALUES "
                "('%1', '   1', 'V', %2, %3)"_s.arg(ClsHerramientas::instance().AjustarAncho(article, 25),
                                                    QLatin1String(c.salePrice), QLatin1String(c.taxes)));
        // The article code goes through AjustarAncho with 25 here as in the price row, so the line
        // and its price refer to the same code.
        erp(u"INSERT INTO V_MV_INSERT (IdInsert, FINALIZADO, IdArticulo, IdLista, PRECIO, PrecioOferta) VALUES "
            "(%1, 0, '%2', '%3', %4, %5)"_s.arg(n)
                .arg(ClsHerramientas::instance().AjustarAncho(article, 25), QLatin1String(c.list),
                     QLatin1String(c.price), QLatin1String(c.offer)));
        QString list;
        ASSERT_EQ(
            EnviarCatalogoWeb(QString::number(n), nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account)),
            UploadOutcome::Finished);
        // Adding 0E0 turns the stored discount into a number, so it is compared as plain text such
        // as 66.6667 for (3 - 1) / 3.
        EXPECT_EQ(webRows(u"SELECT porc_descuento + 0E0 FROM catalogos WHERE idCatalogo = %1"_s.arg(n)),
                  std::vector<QString>{QLatin1String(c.discount)});
    }
}

TEST_F(CatalogueRows, TheLastProgressCountsEveryLineSentWhenACategoryIsListedTwice) {
    makeErp(20);
    QFile::remove(path(u"ImagenesWeb/thumbs3/logo.bmp"_s));
    // A category the ERP holds twice gives its lines twice, as it always did.
    erp(u"DROP INDEX PK_V_TA_RUBROS"_s);
    // The copied category is the lowest one used by catalogue 1, so at least one of its lines
    // joins two category rows.
    erp(u"INSERT INTO V_TA_RUBROS SELECT * FROM V_TA_RUBROS WHERE idRubro = (SELECT MIN(b.idRubro) FROM V_MV_INSERT a "
        "JOIN V_MA_ARTICULOS b ON a.IdArticulo = b.IdArticulo WHERE a.IdInsert = 1)"_s);
    RecordingWindow window;
    QString list;
    ASSERT_EQ(EnviarCatalogoWeb(u"1"_s, &window, QString(), 0, list, storedUploadSettings(m_ftp.account)),
              UploadOutcome::Finished);
    const long sent = webCount(u"catalogos"_s);
    // The join doubles those lines, so the web table holds more rows than the ERP's line count.
    EXPECT_GT(sent, erpCount(u"SELECT COUNT(*) AS n FROM V_MV_INSERT WHERE IdInsert = 1"_s));
    ASSERT_FALSE(window.picMsg.empty());
    // The final progress must count the rows actually sent, not the ERP's lines.
    EXPECT_EQ(window.picMsg.back(), u"Leidos: %1 de %1"_s.arg(sent));
    EXPECT_TRUE(window.grabado.back().startsWith(u"INSERTANDO ARTICULO "_s));
}

TEST_F(CatalogueRows, ASalePriceThatCannotBeReadEndsTheRunInsteadOfAWrongDiscount) {
    makeErp(20);
    QFile::remove(path(u"ImagenesWeb/thumbs3/logo.bmp"_s));
    // This old line with discount 5 must survive every failed run unchanged.
    web(u"INSERT INTO catalogos (idCatalogo, idcliente, idArticulo, porc_descuento) VALUES (1, 'DEMO01', 'viejo', "
        "'5')"_s);
    const std::vector<QString> before{u"viejo|5"_s};
    const struct Case {
        const char* what;
        const char* clase;
        bool taxesReadable;
        // Class "abc" gets a single box, while class 9 and unreadable taxes get two: the database
        // box, then the run's.
        std::vector<int> answers; ///< empty: the unattended face answers
        const char* logged;       ///< what the error log must name (unattended)
    } cases[] = {
        // The database class's box, then the run's.
        {"a price class the ERP lacks", "9", true, {mb::Abort, mb::Abort}, nullptr},
        {"the same, left at a line's box", "9", true, {mb::Abort, mb::Ignore, mb::Abort, mb::Abort}, nullptr},
        {"the same, unattended", "9", true, {}, "PRECIO9"},
        {"a price class that names no column", "abc", true, {mb::Abort}, nullptr},
        {"taxes that cannot be read", "4", false, {mb::Abort, mb::Abort}, nullptr},
        {"the same, unattended", "4", false, {}, "Impuestos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting(u"ClasePrecioVenta"_s, QLatin1String(c.clase));
        if (!c.taxesReadable)
            erp(u"ALTER TABLE VT_MA_PRECIOS_ARTICULOS RENAME COLUMN Impuestos TO ImpuestosFuera"_s);
        // Counting from here ties the number of boxes to this case alone.
        const size_t shown = prompts().records().size();
        for (int answer : c.answers)
            prompts().answer(answer);
        // The optionals scope the unattended mode and prompter to one iteration; they are
        // destroyed at the end of each loop pass.
        std::optional<SeamOverride<RunMode>> unattended;
        std::optional<SeamOverride<Prompter>> unattendedBoxes;
        if (c.answers.empty()) {
            // The log is removed so the check below sees only this run's entries.
            QFile::remove(path(QString::fromLatin1(errorlog::FileName)));
            unattended.emplace(runmode::seam(), RunMode::Unattended);
            unattendedBoxes.emplace(Prompter::seam(), std::make_unique<UnattendedPrompter>());
        }
        QString list;
        UploadReport report;
        EXPECT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account), &report),
                  UploadOutcome::Left);
        EXPECT_EQ(webRows(u"SELECT idArticulo, porc_descuento FROM catalogos"_s), before);
        // Exactly one box per queued answer: no further box appears after the run is left.
        EXPECT_EQ(prompts().records().size() - shown, c.answers.size());
        // The run ends with what could not be read: what "Omitir" would have done is the box's alone.
        EXPECT_FALSE(report.reason.isEmpty());
        EXPECT_FALSE(report.reason.contains(u"Omitir"_s)) << report.reason.toStdString();
        if (!c.answers.empty()) {
            // The box text is the report's reason followed by " Omitir: ", so the choice's
            // explanation stays in the box only.
            EXPECT_TRUE(prompts().records().back().text.startsWith(report.reason + u" Omitir: "_s))
                << prompts().records().back().text.toStdString();
        }
        if (c.logged) {
            const QString log = readAll(path(QString::fromLatin1(errorlog::FileName)));
            EXPECT_TRUE(log.contains(QLatin1String(c.logged))) << log.toStdString();
        }
        // The column is renamed back so the next case and the final run find Impuestos.
        if (!c.taxesReadable)
            erp(u"ALTER TABLE VT_MA_PRECIOS_ARTICULOS RENAME COLUMN ImpuestosFuera TO Impuestos"_s);
    }

    // Class 4 names a column that exists, so this run completes and replaces the old line.
    setting(u"ClasePrecioVenta"_s, u"4"_s);
    QString list;
    ASSERT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account)),
              UploadOutcome::Finished);
    EXPECT_EQ(webCount(u"catalogos"_s), long(erpLines(1).size()));
    // No line may carry a discount below -100 once the price reads again.
    EXPECT_TRUE(webRows(u"SELECT idArticulo FROM catalogos WHERE porc_descuento + 0E0 < -100"_s).empty());
}

// The operator who passes over a sale price that cannot be read goes on with the next statement: the line is
// still sent, with the discount the failed read leaves (0), and the error log names it.
TEST_F(CatalogueRows, ASalePricePassedOverSendsItsLineWithoutADiscount) {
    makeErp(20);
    QFile::remove(path(u"ImagenesWeb/thumbs3/logo.bmp"_s));
    erp(u"DELETE FROM V_MV_INSERT"_s);
    setting(u"PreciosFinales"_s, u"SI"_s);
    const struct Case {
        const char* what;
        const char* clase;
        bool taxesReadable;
        // For class 9 the price is read twice, so each read answers Abort on the database box and
        // Ignore on the run's, four answers in all.
        std::vector<int> answers; ///< the database class's box, then the run's, for each read that fails
    } cases[] = {
        // The list is read ahead of the lines, then again for the line.
        {"a price class the ERP lacks", "9", true, {mb::Abort, mb::Ignore, mb::Abort, mb::Ignore}},
        {"taxes that cannot be read", "4", false, {mb::Abort, mb::Ignore}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const QString article = u"P%1"_s.arg(n);
        const QString padded = ClsHerramientas::instance().AjustarAncho(article, 25);
        // Sale price 100 with taxes 21 would give a 25% discount for 90.75 if it could be read;
        // the expected 0 shows the read failed.
        erp(u"INSERT INTO VT_MA_PRECIOS_ARTICULOS (IDARTICULO, IDLISTA, TIPOLISTA, PRECIO4, Impuestos) VALUES ('%1', "
            "'   1', 'V', 100, 21)"_s.arg(padded));
        erp(u"INSERT INTO V_MV_INSERT (IdInsert, FINALIZADO, IdArticulo, IdLista, PRECIO, PrecioOferta) VALUES (%1, 0, "
            "'%2', '   1', 90.75, NULL)"_s.arg(n)
                .arg(padded));
        setting(u"ClasePrecioVenta"_s, QLatin1String(c.clase));
        if (!c.taxesReadable)
            erp(u"ALTER TABLE VT_MA_PRECIOS_ARTICULOS RENAME COLUMN Impuestos TO ImpuestosFuera"_s);
        QFile::remove(path(QString::fromLatin1(errorlog::FileName)));
        const size_t shown = prompts().records().size();
        for (int answer : c.answers)
            prompts().answer(answer);

        QString list;
        EXPECT_EQ(
            EnviarCatalogoWeb(QString::number(n), nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account)),
            UploadOutcome::Finished);
        EXPECT_EQ(prompts().records().size() - shown, c.answers.size());
        // Every queued answer was used, so no box was left unasked.
        EXPECT_EQ(prompts().pending(), 0u);
        // The line still goes with its price and list; only the discount falls to 0.
        EXPECT_EQ(webRows(u"SELECT idArticulo, precio + 0E0, idlista, porc_descuento FROM catalogos WHERE idCatalogo = "
                          "%1"_s.arg(n)),
                  std::vector<QString>{article + u"|90.75|   1|0"_s});
        const QString log = readAll(path(QString::fromLatin1(errorlog::FileName)));
        EXPECT_TRUE(log.contains(u"catalogos "_s + article + u": la linea se envio sin su precio de venta"_s))
            << log.toStdString();
        if (!c.taxesReadable)
            erp(u"ALTER TABLE VT_MA_PRECIOS_ARTICULOS RENAME COLUMN ImpuestosFuera TO Impuestos"_s);
    }
}

TEST_F(CatalogueRows, ANulInALinesTextIsLeftOutAndTheRowNamed) {
    makeErp(20);
    QFile::remove(path(u"ImagenesWeb/thumbs3/logo.bmp"_s));
    const QString code = vb::trim(gDB()
                                      .gCnn()
                                      .execute(u"SELECT MIN(IdArticulo) AS c FROM V_MV_INSERT WHERE IdInsert = 1"_s)
                                      .value(u"c"_s)
                                      .toString());
    // The code's leading blanks are ignored by LTRIM, so the trimmed MIN code finds its stored
    // line. char(0) is put in the middle of the description and at the end of the observations.
    erp(u"UPDATE V_MV_INSERT SET DescripcionArticulo = 'Tor' || char(0) || 'nillo', Observaciones = 'x' || char(0) "
        "WHERE LTRIM(IdArticulo) = '"_s +
        code + u"'"_s);
    QString list;
    ASSERT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account)),
              UploadOutcome::Finished);
    EXPECT_EQ(webCount(u"catalogos"_s), long(erpLines(1).size())) << "the other lines are sent";
    EXPECT_EQ(webRows(u"SELECT descripcion, observaciones FROM catalogos WHERE idArticulo = '"_s + code + u"'"_s),
              std::vector<QString>{u"Tornillo|x"_s});
    const QString log = readAll(path(QString::fromLatin1(errorlog::FileName)));
    EXPECT_TRUE(log.contains(u"catalogos "_s + code + u": se quitaron del texto caracteres nulos"_s))
        << log.toStdString();
    // Removing the NUL characters raises no box; only the log records it.
    EXPECT_TRUE(prompts().records().empty());
}

TEST_F(CatalogueRows, AFullRunSendsTheSalespeopleThatHaveAPassword) {
    makeErp(600);
    // This salesperson is not in the ERP, so the full run must remove it.
    web(u"INSERT INTO vendedores VALUES ('viejo', 'se va', 'x')"_s);
    QString list;
    // An empty catalogue id with no upload settings runs every step, salespeople included.
    ASSERT_EQ(EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list), UploadOutcome::Finished);
    std::vector<QString> expected;
    Recordset rs = gDB().gCnn().execute(u"SELECT IdVendedor, Nombre, Clave FROM OrvoOnLineVendedores"_s);
    for (; !rs.eof(); rs.moveNext()) {
        const QString key = rs.value(u"Clave"_s).toString();
        // A salesperson whose password is blank or only blanks is not sent.
        if (vb::trim(key).isEmpty())
            continue;
        const Variant id = rs.value(u"IdVendedor"_s);
        // A null id is expected as the text NULL. The id and the password lose only their leading
        // blanks, so "conBlancos  " keeps its trailing ones.
        expected.push_back((id.isNull() ? u"NULL"_s : vb::ltrim(id.toString())) + u'|' +
                           rs.value(u"Nombre"_s).toString() + u'|' + vb::ltrim(key));
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(webRows(u"SELECT * FROM vendedores"_s), expected);
    // The sample's salespeople 4 (no code, a password with blanks around it) and 6 (no name).
    EXPECT_TRUE(std::find(expected.begin(), expected.end(), u"NULL|Vendedor Émile 🚀 SRL|conBlancos  "_s) !=
                expected.end());
    EXPECT_TRUE(std::find(expected.begin(), expected.end(), u"6||vende1"_s) != expected.end());
    // The banner shows the first of the N salespeople sent, where N is the expected count.
    EXPECT_NE(std::find(m_banner.events.begin(), m_banner.events.end(),
                        u"mostrar Enviando Vendedores, Procesando 1 de %1"_s.arg(expected.size())),
              m_banner.events.end());
}

TEST_F(CatalogueRows, ACatalogueIsReplacedWholeOrNotAtAll) {
    makeErp(60, false);
    QFile::remove(path(u"ImagenesWeb/thumbs3/logo.bmp"_s));
    web(u"INSERT INTO catalogos (idCatalogo, idcliente, idArticulo) VALUES (1, 'DEMO01', 'viejo')"_s);
    web(u"INSERT INTO articulos (idarticulo, descripcion) VALUES ('1004', 'vieja')"_s);
    const std::vector<QString> before{u"1004|vieja"_s};

    // A line the shop refuses, answered with leave: the old lines and the old articles stay.
    web(u"ALTER TABLE catalogos ADD CONSTRAINT sin_1007 CHECK (idArticulo <> '1007')"_s);
    prompts().answer(mb::Abort);
    QString list;
    EXPECT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account)),
              UploadOutcome::Left);
    EXPECT_EQ(webRows(u"SELECT idArticulo FROM catalogos"_s), std::vector<QString>{u"viejo"_s});
    EXPECT_EQ(webRows(u"SELECT idarticulo, descripcion FROM articulos"_s), before);
    // The account row was written in an earlier step, so it stays even though the catalogue was
    // left.
    EXPECT_EQ(webCount(u"cuentas"_s), 1) << "the account is a step of its own";

    // Old lines that cannot be deleted end the run before anything of the catalogue is sent.
    web(u"ALTER TABLE catalogos DROP CONSTRAINT sin_1007"_s);
    // With the table renamed, deleting the old lines fails, and even Ignore ends the run before
    // any article is touched.
    web(u"RENAME TABLE catalogos TO catalogos_fuera"_s);
    prompts().answer(mb::Ignore);
    EXPECT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account)),
              UploadOutcome::Left);
    EXPECT_EQ(webRows(u"SELECT idarticulo, descripcion FROM articulos"_s), before);
    web(u"RENAME TABLE catalogos_fuera TO catalogos"_s);

    // Sent whole, old lines replaced.
    EXPECT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account)),
              UploadOutcome::Finished);
    EXPECT_EQ(webCount(u"catalogos"_s), long(erpLines(1).size()));
    EXPECT_EQ(webRows(u"SELECT descripcion FROM articulos WHERE idarticulo = '1004'"_s).size(), 1u);
    // Article 1004 is rewritten from the ERP, replacing 'vieja'.
    EXPECT_NE(webRows(u"SELECT descripcion FROM articulos WHERE idarticulo = '1004'"_s).front(), u"vieja"_s);
}

TEST_F(CatalogueRows, AnErpReadThatFailsHalfWayThroughTheLinesKeepsTheOldOnes) {
    makeErp(60);
    QFile::remove(path(u"ImagenesWeb/thumbs3/logo.bmp"_s));
    web(u"INSERT INTO catalogos (idCatalogo, idcliente, idArticulo) VALUES (1, 'DEMO01', 'viejo')"_s);
    // The category of a later line cannot be read: the lines before it have gone to the shop already.
    const QString first = erpValue(u"SELECT b.idRubro AS c FROM V_MV_INSERT a JOIN V_MA_ARTICULOS b ON a.IdArticulo = "
                                   "b.IdArticulo WHERE a.IdInsert = 1 ORDER BY a.rowid LIMIT 1"_s);
    const QString later = erpValue(u"SELECT MAX(b.idRubro) AS c FROM V_MV_INSERT a JOIN V_MA_ARTICULOS b ON "
                                   "a.IdArticulo = b.IdArticulo WHERE a.IdInsert = 1 AND b.idRubro <> '"_s +
                                   first + u"'"_s);
    erp(u"ALTER TABLE V_TA_RUBROS RENAME TO RUBROS_GUARDADOS"_s);
    // The view returns abs of the smallest 64-bit integer for the later category, which SQLite
    // reports as an integer overflow, so reading that row fails.
    erp(u"CREATE VIEW V_TA_RUBROS AS SELECT idRubro, CASE WHEN idRubro = '"_s + later +
        u"' THEN CAST(abs(-9223372036854775807 - 1) AS TEXT) ELSE Descripcion END AS Descripcion FROM "
        "RUBROS_GUARDADOS"_s);

    // Neither reading again nor going on would leave one catalogue: the run ends, whatever the answer.
    prompts().answer(mb::Retry);
    QString list;
    EXPECT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account)),
              UploadOutcome::Left);
    EXPECT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(webRows(u"SELECT idArticulo FROM catalogos"_s), std::vector<QString>{u"viejo"_s});
    const QString log = readAll(path(QString::fromLatin1(errorlog::FileName)));
    EXPECT_TRUE(log.contains(u"catalogos"_s)) << log.toStdString();
}

// The box says in the operator's words what was not sent, to which server and why; what the server said goes to
// KXERR.LOG.
TEST_F(CatalogueRows, ALogoThatCannotBeSentReachesTheErrorBox) {
    FtpServer ftp;
    REQUIRE_FTP(ftp);
    makeErp(20);
    useFtp(ftp);
    // A wrong password makes the FTP server refuse the login, so the logo cannot be sent.
    m_ftp.account.password = u"no-es-la-clave"_s;
    prompts().answer(mb::Abort);
    QString list;
    EXPECT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account)),
              UploadOutcome::Left);
    ASSERT_EQ(prompts().records().size(), 1u);
    const PromptRecord& box = prompts().records()[0];
    EXPECT_EQ(box.title, u"Aviso al Operador"_s) << "not a routine's name";
    EXPECT_TRUE(box.text.startsWith(
        u"No se pudo subir el logo "_s + logoName() +
        u" de la tienda al servidor FTP %1: no se pudo conectar con el servidor o entrar "
        "en la carpeta de destino.\r\nEl detalle quedo en el registro de errores: "_s.arg(ftp.host)))
        << box.text.toStdString();
    const QString log = readAll(path(QString::fromLatin1(errorlog::FileName)));
    // The server's 530 reply goes only to the log, and the password appears in neither the box nor
    // the log.
    EXPECT_TRUE(log.contains(u"530"_s)) << "the server's refusal is in the log: " << log.toStdString();
    EXPECT_FALSE(box.text.contains(u"530"_s));
    EXPECT_FALSE(box.text.contains(u"no-es-la-clave"_s));
    EXPECT_FALSE(log.contains(u"no-es-la-clave"_s));
    // The run was left at the logo, before any catalogue line was sent.
    EXPECT_EQ(webCount(u"catalogos"_s), 0);

    // Unattended, the box answers leave by itself: the run fails, and says why.
    SeamOverride unattended(runmode::seam(), RunMode::Unattended);
    SeamOverride unattendedBoxes(Prompter::seam(), std::make_unique<UnattendedPrompter>());
    UploadReport report;
    EXPECT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account), &report),
              UploadOutcome::Left);
    EXPECT_TRUE(report.reason.startsWith(u"No se pudo subir el logo "_s + logoName())) << report.reason.toStdString();
    EXPECT_FALSE(report.reason.contains(u"no-es-la-clave"_s));
}

TEST_F(CatalogueRows, TheLogoWaitsUntilItsFolderIsStored) {
    FtpServer ftp;
    REQUIRE_FTP(ftp);
    makeErp(20);
    useFtp(ftp);
    // The ERP refuses the logo folder, as a locked configuration table would.
    for (const char* when : {"UPDATE", "INSERT"})
        erp(u"CREATE TRIGGER bloqueo_%1 BEFORE %1 ON TA_CONFIGURACION WHEN NEW.CLAVE = 'DIR_WEB_IMG_TMP' BEGIN "
            "SELECT RAISE(ABORT, 'ERP bloqueado'); END"_s.arg(QLatin1String(when)));
    const QString logos = m_ftp.remote + u"/logos"_s;
    const QString sent = m_ftp.server.local(u'/' + logos + u'/' + logoName());
    // The remote folder is removed, so a logo file found there can only come from the second run.
    QDir(m_ftp.server.local(u'/' + m_ftp.remote)).removeRecursively();

    // Passed over: the account goes without its logo on the server.
    prompts().answer(mb::Ignore);
    QString list;
    EXPECT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account)),
              UploadOutcome::Finished);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_TRUE(prompts().records()[0].text.contains(u"No se pudo grabar DIR_WEB_IMG_TMP = "_s + logos))
        << prompts().records()[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(sent));
    EXPECT_EQ(webCount(u"catalogos"_s), long(erpLines(1).size()));

    // Tried again once the ERP takes it: the folder is stored and the logo goes there.
    prompts().answer(mb::Retry);
    // The triggers are dropped when the box shows, so the Retry that answers it finds the ERP
    // accepting the setting.
    prompts().onPrompt = [this](const PromptRecord&) {
        erp(u"DROP TRIGGER bloqueo_UPDATE"_s);
        erp(u"DROP TRIGGER bloqueo_INSERT"_s);
    };
    EXPECT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account)),
              UploadOutcome::Finished);
    // Both runs together showed two boxes, one each.
    EXPECT_EQ(prompts().records().size(), 2u);
    EXPECT_EQ(vb::trim(Cfg(u"DIR_WEB_IMG_TMP"_s)), logos);
    EXPECT_EQ(readBytes(sent), readBytes(path(u"ImagenesWeb/thumbs3/logo.bmp"_s)));
}

TEST_F(CatalogueRows, AnAccountCodeThatNamesAPathGetsNoLogo) {
    makeErp(20);
    // An account code containing a relative path is not used to name or upload a logo file.
    setting(u"FTP_CODIGOCTA"_s, u"../../fuera"_s);
    QString list;
    ASSERT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings(m_ftp.account)),
              UploadOutcome::Finished);
    // The account is still sent with this code, but its logo column is empty and no box is raised.
    EXPECT_EQ(webRows(u"SELECT idcliente, logo FROM cuentas"_s), std::vector<QString>{u"../../fuera|"_s});
    EXPECT_TRUE(prompts().records().empty());
}

} // namespace
