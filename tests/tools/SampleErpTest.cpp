// The sample ERP: the same arguments give the same databases, the size follows the article count, and
// the web store's row is there unless asked otherwise.
#include "SampleErp.h"
#include "TestSupport.h"

#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

/// Every row of every table of a SQLite file, as text, in a stable order. Stored passwords are encrypted
/// with a fresh nonce each time: they are shown decrypted with the key of the program folder in use.
QStringList dump(const QString& folder, const QString& name) {
    Connection cn;
    cn.open(u"PROVIDER=SQLOLEDB;Server=sqlite:%1;Database=%2;"_s.arg(folder, name));
    QStringList out;
    Recordset tables = cn.execute(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_s);
    for (; !tables.eof(); tables.moveNext()) {
        const QString table = tables.value(u"name"_s).toString();
        Recordset rows = cn.execute(u"SELECT * FROM "_s + table);
        for (; rows.state() == ado::StateOpen && !rows.eof(); rows.moveNext()) {
            QStringList values{table};
            for (int i = 0; i < rows.fields().count(); ++i) {
                const Variant v = rows.field(i).value();
                if (table == u"TA_USUARIOS"_s && rows.field(i).name() == u"Password"_s)
                    values << ClsHerramientas::instance().Decodificar(v.toString());
                else
                    values << (v.isNull() ? u"NULL"_s : v.toString());
            }
            out << values.join(u'|');
        }
    }
    return out;
}

long count(const QString& folder, const QString& sql) {
    Connection cn;
    cn.open(u"PROVIDER=SQLOLEDB;Server=sqlite:%1;Database=ERP;"_s.arg(folder));
    Recordset rs = cn.execute(sql);
    return rs.field(0).value().toInt32();
}

using SampleErpTest = PromptTest;

TEST_F(SampleErpTest, TheSameArgumentsGiveTheSameDatabases) {
    SampleErp::Options o;
    o.articles = 60;
    o.programFolder = path(u"programa"_s);
    SampleErp::create(path(u"a/ERP.sqlite"_s), o);
    SampleErp::create(path(u"b/ERP.sqlite"_s), o);
    EnvGuard home("EM_TAVELIN_HOME", QFile::encodeName(o.programFolder));
    const QStringList a = dump(path(u"a"_s), u"ERP"_s);
    // The users' passwords decrypt with the key the sample keeps in its program folder.
    EXPECT_TRUE(a.contains(u"TA_USUARIOS|%1|%2|rk512tw|True|   1|False|1,2,3"_s.arg(
        QLatin1String(SampleAdministrator.name), QLatin1String(SampleAdministrator.password))))
        << a.filter(u"TA_USUARIOS"_s).join(u'\n').toStdString();
    EXPECT_EQ(a, dump(path(u"b"_s), u"ERP"_s));
    EXPECT_EQ(dump(path(u"a"_s), u"KX_ESTADISTICAS"_s), dump(path(u"b"_s), u"KX_ESTADISTICAS"_s));
    EXPECT_TRUE(QFileInfo::exists(path(u"a/KX_ESTADISTICAS.sqlite"_s)));

    // Made again over itself, the file holds the same rows, not twice as many.
    SampleErp::create(path(u"a/ERP.sqlite"_s), o);
    EXPECT_EQ(dump(path(u"a"_s), u"ERP"_s), a);
}

TEST_F(SampleErpTest, TablesGrowWithTheArticlesAndTheStoreRowIsOptional) {
    for (const int articles : {1, 300}) {
        for (const bool store : {true, false}) {
            SCOPED_TRACE(articles);
            SampleErp::Options o;
            o.articles = articles;
            o.webStoreRow = store;
            SampleErp::create(path(u"ERP.sqlite"_s), o);
            EXPECT_EQ(count(folder(), u"SELECT COUNT(*) FROM V_MA_ARTICULOS"_s), articles);
            EXPECT_EQ(count(folder(), u"SELECT COUNT(*) FROM Vt_Clientes"_s), std::max(20, articles / 2));
            EXPECT_EQ(count(folder(), u"SELECT COUNT(*) FROM V_TA_TPV WHERE PUERTO = '3306'"_s), store ? 1 : 0);
            EXPECT_GT(count(folder(), u"SELECT COUNT(*) FROM V_MV_INSERT WHERE IdInsert = 1"_s), 0);
        }
    }
    EXPECT_THROW(SampleErp::create(path(u"ERP.db"_s), {}), std::runtime_error);
}

} // namespace
