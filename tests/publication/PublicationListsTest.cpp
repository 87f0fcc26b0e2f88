/*
 * Checks the publication's list and folder helpers against tables of inputs and expected results.
 * Folder names come from the settings' directory, account and catalogue; names and category codes
 * build comma-separated lists; the banner and progress texts are cut from those lists.
 */
#include "publication/PublicationLists.h"
#include "TestSupport.h"

namespace {

// The cases show that a trailing "/" on the directory and spaces around the account are dropped,
// an empty account leaves only the catalogue number, and an empty directory gives no folder at
// all.
TEST(PublicationLists, FoldersOfThePublication) {
    struct Case {
        QString dir, account;
        int32_t catalogue;
        std::optional<QString> expected;
    } cases[] = {
        {"img", " ABC ", 12, QString("img/ABC12")},
        {"img/", "ABC", 12, QString("img/ABC12")},
        {"", "ABC", 12, std::nullopt},
        {"a/b", "", 7, QString("a/b/7")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(publicationImageFolder(c.dir, c.account, c.catalogue), c.expected) << c.dir.toStdString();

    // However many "/rubros" the stored folder already ends with, one remains; an empty one still
    // gets it.
    for (const QString& stored : QStringList{"img/ABC12", "img/ABC12/rubros", "img/ABC12/rubros/rubros/rubros"})
        EXPECT_EQ(categoryImageFolder(stored), "img/ABC12/rubros") << stored.toStdString();
    EXPECT_EQ(categoryImageFolder(""), "/rubros");
}

TEST(PublicationLists, NamesCategoriesAndProgress) {
    QString names;
    for (const QString& n : QStringList{"1001", "1001_1", "1001_3", "2002"})
        appendName(names, n);
    EXPECT_EQ(names, "1001,1001_1,1001_3,2002");

    // A category is listed once, whatever its letter case; a code holding "|" makes the list a text that is
    // searched as such, where "|b|" is found inside "|a|b|".
    struct CategoryCase {
        QStringList codes;
        QString list;
    } categoryCases[] = {
        {{"12", "1", "12", "1", "3"}, "|12|,|1|,|3|"},
        {{"ab", "AB", "", "aB", ""}, "|ab|,||"},
        {{"a|b", "b", "a", "c"}, "|a|b|,|c|"},
        {{"a,b", "b", "a,B"}, "|a,b|,|b|"},
    };
    for (const CategoryCase& c : categoryCases) {
        // A new list for each case, so that no code listed in one case counts as a duplicate in
        // the next.
        CategoryList categories;
        for (const QString& code : c.codes)
            categories.add(code);
        EXPECT_EQ(categories.text(), c.list) << c.codes.join(u' ').toStdString();
    }
    EXPECT_EQ(categoryCodes("|12|,|1|,|3|"), (QStringList{"12", "1", "3"}));

    // The banner shows the latest names whole: as many as fit, at least the last one.
    struct TailCase {
        QString list;
        qsizetype width;
        QString tail;
    } tails[] = {
        {"1001,1001_1,2002", 16, "1001,1001_1,2002"},
        {"1001,1001_1,2002", 15, "1001_1,2002"},
        {"1001,1001_1,2002", 11, "1001_1,2002"},
        {"1001,1001_1,2002", 10, "2002"},
        {"1001,1001_1,2002", 2, "2002"},
        {"UNA-LARGA", 4, "UNA-LARGA"},
        {"", 4, ""},
    };
    // "1001,1001_1,2002" is 16 characters: width 15 drops "1001," to leave 11, and width 10 leaves
    // only "2002".
    for (const TailCase& c : tails)
        EXPECT_EQ(listTail(c.list, c.width), c.tail) << c.list.toStdString() << ' ' << c.width;

    struct Case {
        int i, u;
        QString text;
        double percent;
    } cases[] = {{0, 0, "Leidos: 0 de 0", 0}, {0, 9, "Leidos: 0 de 9", 0}, {3, 4, "Leidos: 3 de 4", 75}};
    for (const Case& c : cases) {
        EXPECT_EQ(loopProgressText(c.i, c.u), c.text);
        EXPECT_DOUBLE_EQ(progressPercent(c.i, c.u), c.percent);
    }
}

} // namespace
