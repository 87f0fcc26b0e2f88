/*
 * Checks how the parts of a catalogue link are taken from a public address. Each test runs a table
 * of inputs and streams the input on failure, so the failing row is named.
 */
#include "publication/CatalogueLinkIds.h"
#include "TestSupport.h"

namespace {

TEST(CatalogueLinkIds, WebIdFromThePublicPath) {
    // With a number as the last of two or more segments, the segment before it is the web id.
    // Otherwise the last segment is the id, after the query, fragment, slashes and blanks are
    // dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"https://tienda.example/tienda/miweb/45/", "miweb"},
        {"https://tienda.example/miweb?x=1#top", "miweb"},
        {"https://tienda.example/miweb/", "miweb"},
        {"https://tienda.example", ""},
        {"https://tienda.example/", ""},
        {"https://tienda.example:8443/a/b/c", "c"},
        {"/tienda/miweb/45", "miweb"},
        {"miweb", "miweb"},
        {" miweb / 7 ", "miweb"},
        {"https://tienda.example/45/?q", "45"},
        {"", ""},
    };
    for (const auto& [path, id] : cases)
        EXPECT_EQ(ObtenerIdWeb(QString::fromUtf8(path)), QString::fromUtf8(id)) << path;
}

TEST(CatalogueLinkIds, DatabaseIdFromThePathElseTheConfiguredOne) {
    struct Case {
        const char* path;
        const char* configured;
        int32_t id;
    };
    // The configured text is read up to its leading number: " 7 " gives 7, "8abc" gives 8, and
    // empty or "x" gives 0. A path number such as 1e2 may be written with an exponent.
    const Case cases[] = {
        {"https://tienda.example/tienda/miweb/45/", "12", 45}, // the path's number wins
        {"https://tienda.example/miweb?x=1", "12", 12},
        {"https://tienda.example/miweb/45?x=1", "12", 12}, // a query after the number hides it
        {"https://tienda.example/45", "12", 12},           // one segment is the web, not the database
        {"https://tienda.example", " 7 ", 7},
        {"", "8abc", 8},
        {"", "2.5", 2}, // halves to even
        {"", "3.5", 4},
        {"", "", 0},
        {"", "x", 0},
        {"a/1e2", "", 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObtenerIdBase(QString::fromUtf8(c.path), QString::fromUtf8(c.configured)), c.id) << c.path;
    // A configured value past the 32-bit range raises Overflow.
    const RuntimeError e = raised([] { ObtenerIdBase(QString(), QStringLiteral("99999999999")); });
    EXPECT_EQ(e.number(), errnum::Overflow);
}

TEST(CatalogueLinkIds, BaseAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {" https://tienda.example:8443/tienda/miweb/45/ ", "https://tienda.example:8443"},
        {"https://tienda.example///", "https://tienda.example"},
        {"tienda.example/x//", "tienda.example/x"},
        {"", ""},
    };
    for (const auto& [url, base] : cases)
        EXPECT_EQ(ObtenerBaseUrl(QString::fromUtf8(url)), QString::fromUtf8(base)) << url;
}

} // namespace
