#include "publication/PublicationLists.h"
#include "TestSupport.h"

namespace {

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

    for (const QString& stored : QStringList{"img/ABC12", "img/ABC12/rubros", "img/ABC12/rubros/rubros/rubros"})
        EXPECT_EQ(categoryImageFolder(stored), "img/ABC12/rubros") << stored.toStdString();
    EXPECT_EQ(categoryImageFolder(""), "/rubros");
}

TEST(PublicationLists, NamesCategoriesAndProgress) {
    QString names;
    for (const QString& n : QStringList{"1001", "1001_1", "1001_3", "2002"})
        appendName(names, n);
    EXPECT_EQ(names, "1001,1001_1,1001_3,2002");

    QString categories;
    for (const QString& c : QStringList{"12", "1", "12", "1", "3"})
        appendCategory(categories, c);
    EXPECT_EQ(categories, "|12|,|1|,|3|");
    EXPECT_EQ(categoryCodes(categories), (QStringList{"12", "1", "3"}));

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
