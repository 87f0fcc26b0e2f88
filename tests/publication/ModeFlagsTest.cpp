/*
 * Checks that readModeFlags splits the program's additional start-up parameter into a catalogue
 * number, read back through catalogueText(), and four mode flags. The parameter's first
 * "|"-separated part is the catalogue and the rest are flag names. Each table row is one parameter
 * text with everything it should yield.
 */
#include "publication/ModeFlags.h"
#include "TestSupport.h"

namespace {

// One row: the raw parameter, the catalogue text expected after reading, and the four flags in the
// order ModeFlags is compared below.
struct Case {
    const char* parametro;
    const char* catalogo;
    bool modoCatalogo;
    bool automatico;
    bool esDesdeCatalogo;
    bool modoLista;
};

// Traced from the rows: a blank parameter reads as catalogue "0", but a blank first part before
// flags reads as "". Flag names match in any case, and EsDesdeCatalogo also sets ModoCatalogo.
// ModoLista holds only when no other flag comes with it.
TEST(ModeFlags, CatalogueNumberAndFlags) {
    // The upper bound is the int range: 2147483647 reads back whole, while 2147483648 leaves no
    // catalogue. Any text after the digits, such as ";x", empties the catalogue rather than
    // cutting it short.
    const Case cases[] = {
        {"", "0", false, false, false, false},
        {"   ", "0", false, false, false, false},
        {"15", "15", false, false, false, false},
        {" 15 ", "15", false, false, false, false},
        {"15|AUTOMATICO", "15", false, true, false, false},
        {" 15 |automatico", "15", false, true, false, false},
        {"15|EsDesdeCatalogo", "15", true, false, true, false},
        {"15|ModoCatalogo", "15", true, false, false, false},
        {"15|ModoLista", "15", false, false, false, true},
        {"|AUTOMATICO", "", false, true, false, false},
        // Started unattended by the catalogue editor: its batch is published as it prepared it.
        {"15|EsDesdeCatalogo|AUTOMATICO", "15", true, true, true, false},
        {"15|AUTOMATICO|EsDesdeCatalogo", "15", true, true, true, false},
        {"15|ModoLista|AUTOMATICO", "15", false, true, false, false},
        {"15|ModoCatalogo|AUTOMATICO", "15", true, true, false, false},
        {"15|EsDesdeCatalogo|ModoLista", "15", true, false, true, false},
        // Not a whole number of 0 or more: no catalogue, so the publication's own check stops it.
        {"abc|AUTOMATICO", "", false, true, false, false},
        {"abc", "", false, false, false, false},
        {"-3|AUTOMATICO", "", false, true, false, false},
        {"1.5|AUTOMATICO", "", false, true, false, false},
        {"99999999999|AUTOMATICO", "", false, true, false, false},
        {"2147483647", "2147483647", false, false, false, false},
        {"2147483648", "", false, false, false, false},
        // Leading zeros name the same catalogue: every later use takes its number.
        {" 007|AUTOMATICO", "7", false, true, false, false},
        {"15;x|AUTOMATICO", "", false, true, false, false},
        {"1;DELETE FROM V_MV_INSERT", "", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parametro);
        // The rows are plain char literals, so each one is turned into a QString exactly as the
        // program would receive it.
        const ModeFlags f = readModeFlags(QString::fromUtf8(c.parametro));
        EXPECT_EQ(f.catalogueText(), QString::fromUtf8(c.catalogo));
        EXPECT_EQ(f.ModoCatalogo, c.modoCatalogo);
        EXPECT_EQ(f.Automatico, c.automatico);
        EXPECT_EQ(f.EsDesdeCatalogo, c.esDesdeCatalogo);
        EXPECT_EQ(f.ModoLista, c.modoLista);
    }
}

} // namespace
