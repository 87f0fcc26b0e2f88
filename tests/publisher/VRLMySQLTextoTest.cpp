/*
 * Tests three things: GrabarArchivoTexto, which writes a line ended by CR LF, starting the file
 * anew when its third argument is true and appending otherwise; NormalizarNombre's web names; and
 * CopiarTexto's copy. A folder that does not exist makes the write do nothing and ask nothing.
 */
#include "publisher/VRLMySQLTexto.h"
#include "TestSupport.h"

#include <QFileInfo>

using GrabarArchivoTextoTest = PromptTest;

TEST_F(GrabarArchivoTextoTest, NewFileOrAppendWithCrLf) {
    const QString file = path(QStringLiteral("ComandosI.txt"));
    writeFile(file, "viejo\r\n");
    // True replaces the old contents, "viejo".
    GrabarArchivoTexto(file, QStringLiteral("ARCHIVO=ñandú.jpg"), true);
    EXPECT_EQ(readAll(file), QStringLiteral("ARCHIVO=ñandú.jpg\r\n"));
    GrabarArchivoTexto(file, QStringLiteral("dos"), false);
    // Even an empty text adds a CR LF, which gives the blank line between "dos" and "tres".
    GrabarArchivoTexto(file, QString(), false);
    GrabarArchivoTexto(file, QStringLiteral("tres"), false);
    EXPECT_EQ(readAll(file), QStringLiteral("ARCHIVO=ñandú.jpg\r\ndos\r\n\r\ntres\r\n"));

    const QString fresh = path(QStringLiteral("nuevo.txt"));
    // Appending to a file that does not exist creates it.
    GrabarArchivoTexto(fresh, QStringLiteral("uno"), false);
    EXPECT_EQ(readAll(fresh), QStringLiteral("uno\r\n"));
}

TEST_F(GrabarArchivoTextoTest, MissingFolderWritesNothingAndSaysNothing) {
    const QString file = path(QStringLiteral("no/existe/lista.txt"));
    GrabarArchivoTexto(file, QStringLiteral("x"), true);
    GrabarArchivoTexto(file, QStringLiteral("x"), false);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(prompts().records().empty());
}

TEST(NormalizarNombre, MakesWebNames) {
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {" AB 12/3.5 ", "AB_12_3_5"},     {"A  B", "A__B"}, {"x,y%z&w@v", "x_y_z_w_v"},
        {"  Peña Ávila  ", "Pena_Avila"}, {"", ""},         {"ART-01_b", "ART-01_b"},
    };
    // The outer blanks go, inner blanks and "/.,%&@" each become "_", accents lose their marks,
    // and "-" and "_" stay. For example, " AB 12/3.5 " becomes "AB_12_3_5".
    for (const Case& c : cases)
        EXPECT_EQ(NormalizarNombre(QString::fromUtf8(c.text)), QString::fromUtf8(c.result)) << c.text;
}

TEST(CopiarTexto, GivesAnIndependentCopy) {
    QString original = QStringLiteral("/srv/imagenes");
    QString copia = CopiarTexto(original);
    // Changing the original afterwards must leave the copy as it was.
    original += QStringLiteral("/otra");
    EXPECT_EQ(copia, QStringLiteral("/srv/imagenes"));
}
