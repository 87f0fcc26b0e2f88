// The catalogue's related images and changed-image marks, each read once for a whole publication, must
// answer every code exactly as the query the publication used to make for that code alone.
#include "publication/CatalogueImages.h"
#include "UploadFixture.h"

#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/TextRules.h"

namespace {

class CatalogueImagesTest : public ErpTest {
protected:
    /// The related images of one code, read as one query for that code.
    QStringList relatedByQuery(const QString& code) {
        QString sql = QStringLiteral("SELECT * FROM V_MA_ARTICULOS_REL WHERE (observaciones='1' or observaciones='2' "
                                     "or observaciones='3') AND idarticulo=") +
                      gDB().SQLValue(Variant(ClsHerramientas::instance().AjustarAncho(code, 25)));
        Recordset rs;
        gDB().AbrirRecordset(sql, rs);
        QStringList numbers;
        for (; rs.state() != 0 && !rs.eof(); rs.moveNext())
            numbers << vb::trim(
                ClsHerramientas::instance().ValorCampo(rs.value(QStringLiteral("Observaciones"))).toString());
        return numbers;
    }
    /// Whether one name's image counts as changed, read as one lookup for that name.
    bool changedByLookup(const QString& name) {
        const Variant mark = gDB().DatosTabla(
            QStringLiteral("V_MA_ARTICULOS"), ClsHerramientas::instance().AjustarAncho(name, 25),
            QStringLiteral("ModificoImagen"), QStringLiteral("idarticulo"), Variant(8), QString(), true, false);
        const QString text = mark.toString();
        return mark.isNull() || text.isEmpty() || text == u'1' || text == QStringLiteral("-1") ||
               vb::equals(text, QStringLiteral("True"));
    }
    void article(const QString& code, const char* mark) {
        erp(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IdArticulo, suspendido, suspendidoV, ModificoImagen) VALUES "
                           "('%1', 0, 0, %2)")
                .arg(code, QLatin1String(mark)));
    }
    void related(const QString& code, const QString& number) {
        erp(QStringLiteral("INSERT INTO V_MA_ARTICULOS_REL (IDARTICULO, observaciones) VALUES ('%1', '%2')")
                .arg(code, number));
    }
};

TEST_F(CatalogueImagesTest, OneReadAnswersEveryCodeAsItsOwnQueryDid) {
    makeErp(30);
    // Codes as the ERP pads them (to the right of 25), in other letter case, with trailing blanks, unpadded,
    // too long to pad; numbers outside 1 to 3 or with a leading blank are no related images.
    const QString padded = ClsHerramientas::instance().AjustarAncho(QStringLiteral("AB-1"), 25);
    related(padded, QStringLiteral("3"));
    related(padded.toLower() + QStringLiteral("  "), QStringLiteral("1"));
    related(padded, QStringLiteral("4"));
    related(padded, QStringLiteral(" 2"));
    related(padded, QStringLiteral("2 "));
    related(QStringLiteral("AB-2"), QStringLiteral("1"));
    related(QStringLiteral("A-CODE-LONGER-THAN-TWENTY-FIVE"), QStringLiteral("2"));
    article(QStringLiteral("   MK-1"), "1");
    article(QStringLiteral("MK-2  "), "0");
    article(QStringLiteral("MK-3"), "NULL");
    article(QStringLiteral("MK-4"), "0");
    article(QStringLiteral("  MK-4"), "1");

    RelatedImages images;
    images.read();
    ImageMarks marks;
    QStringList codes{"AB-1", "ab-1", " AB-1 ", "AB-2", "A-CODE-LONGER-THAN-TWENTY-FIVE", "NINGUNO", ""};
    // The trimmed codes keep one letter case: the test ERP compares a trimmed column in the case given, where
    // SQL Server, and the marks read once, ignore it.
    QStringList names{"MK-1", " MK-2 ", "MK-3", "MK-4", "MK-1_2", "NINGUNO", ""};
    Recordset rs = gDB().gCnn().execute(QStringLiteral("SELECT IdArticulo FROM V_MA_ARTICULOS"));
    for (; !rs.eof(); rs.moveNext()) {
        codes << rs.value(QStringLiteral("IdArticulo")).toString();
        names << vb::trim(rs.value(QStringLiteral("IdArticulo")).toString());
    }
    for (const QString& code : codes)
        EXPECT_EQ(images.of(code), relatedByQuery(code)) << '"' << code.toStdString() << '"';
    EXPECT_EQ(images.of(QStringLiteral("AB-1")), (QStringList{"3", "1", "2"}));
    int changed = 0;
    for (const QString& name : names) {
        EXPECT_EQ(marks.changed(name), changedByLookup(name)) << '"' << name.toStdString() << '"';
        changed += marks.changed(name);
    }
    EXPECT_GT(changed, 2);
    EXPECT_LT(changed, names.size() - 2);
}

} // namespace
