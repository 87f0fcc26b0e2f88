/*
 * Checks the text, number and path helpers of the ClsHerramientas singleton and the key lookup of
 * ClsCampos, mostly as tables of inputs with their expected results. ValorNumerico keeps four
 * decimals as a value scaled by 10000 and rounds the fifth half to even. ValorEntero rounds to a
 * whole number the same way, and both raise RuntimeError when the result does not fit. The
 * padding, replacing and path helpers return new strings, while SepararNombreArchivo fills four
 * output parameters.
 */
#include "platform/korvex/ClsHerramientas.h"
#include "platform/korvex/ClsCampos.h"
#include "platform/util/RuntimeError.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {
ClsHerramientas& h() {
    return ClsHerramientas::instance();
}
} // namespace

TEST(ValorNumerico, ReadsTheNumberAtTheStartWithEitherSeparator) {
    struct Case {
        const char* text;
        int64_t scaled;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"  12", 120000},
        {"12.5", 125000},
        {"12,5", 125000},
        {"-3,25", -32500},
        {"+7", 70000},
        {",5", 5000},
        {"1.234,56", 12345600},
        {"1,234.56", 12345600},
        {"1.234.567", 12345670000},
        {"1,234,567", 12345670000},
        {"1.234.567,891", 12345678910},
        {"12abc", 120000},
        {"12 34", 120000},
        {"0.00005", 0}, // half to even at the fourth decimal
        {"0.00015", 2},
        {"0.123456", 1235},
        {"1.5E3", 15000000},
        {"1e-05", 0},
        {"2.5e-3", 25},
        {"3306", 33060000},
        {"1.234,5,6", 12345000}, // a second decimal separator ends the number
    };
    // 0.00015 is 1.5 in scaled units and rounds to 2, while 0.00005 is 0.5 and rounds to 0, the
    // even neighbour.
    for (const Case& c : cases)
        EXPECT_EQ(h().ValorNumerico(QString::fromUtf8(c.text)).scaled(), c.scaled) << c.text;
}

// Twenty nines times 10000 is far past the int64 range, so the read must fail with the Overflow
// number.
TEST(ValorNumerico, TooLargeIsAnOverflow) {
    try {
        h().ValorNumerico(QStringLiteral("99999999999999999999"));
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), errnum::Overflow);
    }
}

// 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2 under half to even, while -2.51 is past the half and
// gives -3. Text without a number gives 0. 3000000000 is above the int32 maximum of 2147483647 and
// throws.
TEST(ValorEntero, RoundsHalfToEven) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {{" 0", 0}, {" 1", 1}, {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"-2.51", -3}, {"x", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(h().ValorEntero(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_THROW(h().ValorEntero(QStringLiteral("3000000000")), RuntimeError);
}

// The text is trimmed and then right-aligned with leading spaces, so "1  " at width 4 gives "
// 1". A longer text comes back whole, and a width of 0 or less returns the text untrimmed.
TEST(AjustarAncho, PadsOnTheLeftLikeTheErpCodes) {
    struct Case {
        const char* text;
        int width;
        const char* result;
    } cases[] = {
        {"1", 4, "   1"},    {"   1", 4, "   1"},    {"1  ", 4, "   1"}, {"", 4, "    "},
        {"ABCD", 4, "ABCD"}, {"ABCDE", 4, "ABCDE"},  // never cut: a cut code could match another one
        {"12", 0, "12"},     {" 7 x ", -1, " 7 x "}, // no width: the text as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(h().AjustarAncho(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.result)) << c.text;
    // Without a width, "A1" keeps its two characters; width 25 pads it to 25.
    EXPECT_EQ(h().AjustarAncho(QStringLiteral("A1")).size(), 2);
    EXPECT_EQ(h().AjustarAncho(QStringLiteral("A1"), 25).size(), 25);
}

// The text is padded or cut at its end; a length of 0 or less gives an empty string.
TEST(AjustarLargo, CutsOrFillsAtTheEnd) {
    struct Case {
        const char* text;
        int length;
        const char* result;
    } cases[] = {{"abc", 5, "abc  "}, {"abcdef", 3, "abc"}, {"", 2, "  "}, {"abc", 0, ""}, {"abc", -1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(h().AjustarLargo(QString::fromUtf8(c.text), c.length), QString::fromUtf8(c.result)) << c.text;
}

// Matching ignores case and runs left to right without overlap, so "aaa" with "aa" gives "ba". An
// empty search text leaves the input as it is, and the replacement defaults to empty.
// ReemplazarEnSentencia replaces every casing of the name with the given text.
TEST(Reemplazar, ReplacesEveryOccurrenceIgnoringCase) {
    struct Case {
        const char* text;
        const char* what;
        const char* with;
        const char* result;
    } cases[] = {
        {"a=b=c", "=", "", "abc"}, {"x|y|", "|", "", "xy"}, {"Hola HOLA hola", "hola", "chau", "chau chau chau"},
        {"aaa", "aa", "b", "ba"},  {"abc", "", "x", "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(h().Reemplazar(QString::fromUtf8(c.text), QString::fromUtf8(c.what), QString::fromUtf8(c.with)),
                  QString::fromUtf8(c.result))
            << c.text;
    EXPECT_EQ(h().Reemplazar(QStringLiteral("a=b"), QStringLiteral("=")), QStringLiteral("ab"));
    EXPECT_EQ(h().ReemplazarEnSentencia(QStringLiteral("select * from v_ma_articulos a, V_MA_ARTICULOS b"),
                                        QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("VT_MA_ARTICULOS")),
              QStringLiteral("select * from VT_MA_ARTICULOS a, VT_MA_ARTICULOS b"));
}

// Backslashes become slashes and any run of trailing slashes becomes one; an empty path stays
// empty.
TEST(RutaConBarra, EndsInExactlyOneSlash) {
    struct Case {
        const char* path;
        const char* result;
    } cases[] = {
        {"/data/img", "/data/img/"},
        {"/data/img/", "/data/img/"},
        {"/data/img///", "/data/img/"},
        {"C:\\Fotos\\", "C:/Fotos/"},
        {"/", "/"},
        {"", ""},
        {"rel", "rel/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(h().RutaConBarra(QString::fromUtf8(c.path)), QString::fromUtf8(c.result)) << c.path;
}

// Words are split on runs of blanks, tabs and line breaks but not on commas, so "a,b" counts once,
// giving 4.
TEST(Herramientas, WordsFieldsNamesAndPaths) {
    EXPECT_EQ(h().ContarPalabras(QString()), 0);
    EXPECT_EQ(h().ContarPalabras(QStringLiteral("LEN")), 1);
    EXPECT_EQ(h().ContarPalabras(QStringLiteral("  SELECT\ta,b \r\nFROM  t ")), 4);

    // A null field gives an empty variant whose text is empty; any other value passes through.
    EXPECT_TRUE(h().ValorCampo(Variant::null()).isEmpty());
    EXPECT_EQ(h().ValorCampo(Variant::null()).toString(), QString());
    EXPECT_EQ(h().ValorCampo(Variant(QStringLiteral("x"))), Variant(QStringLiteral("x")));

    // Accents are stripped and the tab becomes a space, while º is kept.
    EXPECT_EQ(h().NormalizarTexto(QStringLiteral("Peña Ávila Güemes\tNº 3")), QStringLiteral("Pena Avila Guemes Nº 3"));
    EXPECT_EQ(h().NormalizarTexto(QStringLiteral("AB 12/3.5")), QStringLiteral("AB 12/3.5"));

    // The drive is split off, backslashes in the folder turn into slashes, and the extension is
    // what follows the last dot, so the name keeps "art.01". A bare name leaves the drive, folder
    // and extension empty.
    QString drive, folder, name, ext;
    h().SepararNombreArchivo(QStringLiteral("C:\\img\\art.01.JPG"), drive, folder, name, ext);
    EXPECT_EQ(drive, QStringLiteral("C:"));
    EXPECT_EQ(folder, QStringLiteral("/img/"));
    EXPECT_EQ(name, QStringLiteral("art.01"));
    EXPECT_EQ(ext, QStringLiteral("JPG"));
    h().SepararNombreArchivo(QStringLiteral("sinext"), drive, folder, name, ext);
    EXPECT_EQ(drive + folder + u'|' + name + u'|' + ext, QStringLiteral("|sinext|"));
}

// The key is compared with the map's values ignoring case, and the matching map key is returned. A
// missing or empty key gives -1.
TEST(IndiceControl, FindsTheElementByKeyIgnoringCase) {
    const std::map<int, QString> keys = {
        {0, QStringLiteral("SERVIDOR")}, {8, QStringLiteral("USUARIO")}, {15, QStringLiteral("Nombre")}};
    struct Case {
        const char* key;
        int index;
    } cases[] = {{"Usuario", 8}, {"usuario", 8}, {"SERVIDOR", 0}, {"NOMBRE", 15}, {"clave", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ClsCampos::instance().IndiceControl(QString::fromUtf8(c.key), keys), c.index) << c.key;

    // Each widget's Tag is compared ignoring case. The index comes from its Index property, or
    // otherwise from the number after the underscore in its name, so TxtFields_3 gives 3. c
    // matches by Tag but has neither, so it gives -1.
    QWidget a, b, c;
    a.setObjectName(QStringLiteral("TxtFields_3"));
    a.setProperty("Tag", QStringLiteral("PUERTO"));
    b.setObjectName(QStringLiteral("otro"));
    b.setProperty("Index", 13);
    b.setProperty("Tag", QStringLiteral("Usuario"));
    c.setObjectName(QStringLiteral("sinIndice"));
    c.setProperty("Tag", QStringLiteral("Clave"));
    const QList<QObject*> controls = {&a, &b, &c};
    EXPECT_EQ(ClsCampos::instance().IndiceControl(QStringLiteral("USUARIO"), controls), 13);
    EXPECT_EQ(ClsCampos::instance().IndiceControl(QStringLiteral("puerto"), controls), 3);
    EXPECT_EQ(ClsCampos::instance().IndiceControl(QStringLiteral("clave"), controls), -1);
}
