#pragma once

#include "FtpFixture.h"
#include "GDbOnSqlite.h"
#include "MariaDbFixture.h"
#include "SampleErp.h"
#include "SqliteFixture.h"
#include "TestSupport.h"
#include "core/ConfigStore.h"
#include "db/DB_Dll.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/WorkGuard.h"
#include "publisher/BusyBanner.h"
#include "publisher/CatalogueUploadSettings.h"
#include "publisher/FtpAccount.h"
#include "publisher/UploadWindow.h"
#include "publisher/VRLMySQLConexion.h"

#include <functional>
#include <unistd.h>
#include <vector>

/// A banner that records what a run shows. `cancelAt` presses the cancel button (asks the work to stop, as the
/// real button does) when a line starting with that text is shown; the request stays until CartelCerrar, as on
/// the real banner. `onLine` may press it too (WorkGuard::requestStop).
class RecordingBanner : public BusyBanner {
public:
    struct State {
        std::vector<QString> events; ///< "inicio <title>", "mostrar <line1>|<line2>", "cerrar"
        QString cancelAt;
        std::function<void(const QString& line)> onLine; ///< called with each first line shown
    };
    explicit RecordingBanner(State* s) : m_s(s) {}
    void CartelInicio(const QString& title, bool) override { m_s->events.push_back(QStringLiteral("inicio ") + title); }

protected:
    void show(const std::optional<QString>& line1, const std::optional<QString>& line2,
              const std::optional<QString>&) override {
        const QString l1 = line1.value_or(QStringLiteral("<keep>"));
        m_s->events.push_back(QStringLiteral("mostrar ") + l1 + (line2 ? u'|' + *line2 : QString()));
        if (!m_s->cancelAt.isEmpty() && line1 && line1->startsWith(m_s->cancelAt)) {
            WorkGuard::requestStop();
            m_s->cancelAt.clear();
        }
        if (m_s->onLine && line1)
            m_s->onLine(*line1);
    }
    void close() override { m_s->events.push_back(QStringLiteral("cerrar")); }

private:
    State* m_s;
};

/// The calling window's labels, recorded.
class RecordingWindow : public UploadWindow {
public:
    void setLblGrabado(const QString& text) override { grabado.push_back(text); }
    void drawPicMsg(double, int, const QString& text) override { picMsg.push_back(text); }
    void setLblInfo(int index, const QString& text) override { info.push_back(QString::number(index) + u' ' + text); }
    std::vector<QString> grabado, picMsg, info;
};

/// The web shop's FTP account pointed at a test FTP server (the uploads take `account`), and a remote folder
/// named after the running test.
class ShopFtpAccount {
public:
    ShopFtpAccount() = default;
    ShopFtpAccount(const ShopFtpAccount&) = delete;
    ShopFtpAccount& operator=(const ShopFtpAccount&) = delete;
    void use(const FtpServer& ftp) {
        server = ftp;
        account = FtpAccount{ftp.host, ftp.user, ftp.password};
        m_port.emplace("EM_TAVELIN_FTP_PORT", QByteArray::number(ftp.port));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        remote = QStringLiteral("%1-%2").arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
    }
    /// Uploads go to this port, whatever the server (a closed port: nothing may connect).
    void usePort(const QByteArray& port) { m_port.emplace("EM_TAVELIN_FTP_PORT", port); }

    FtpServer server;
    FtpAccount account;
    QString remote;

private:
    std::optional<EnvGuard> m_port;
};

/// gDB on a sample ERP (a SQLite file made by the sample generator, in the test's folder), with the
/// recording banner installed.
class ErpTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        BusyBanner::seam().install(std::make_unique<RecordingBanner>(&m_banner));
    }

    /// Writes the sample ERP with `articles` articles and connects gDB to it.
    void makeErp(int articles, bool webStoreRow = true) {
        SampleErp::Options o;
        o.articles = articles;
        o.webStoreRow = webStoreRow;
        o.programFolder = folder();
        SampleErp::create(path(QStringLiteral("ERP.sqlite")), o);
        ASSERT_TRUE(openGDbOnSqlite(folder()));
    }
    /// Runs T-SQL straight on the ERP (fixture work, not the code under test).
    void erp(const QString& sql) { gDB().gCnn().execute(sql); }
    long erpCount(const QString& sql) {
        Recordset rs = gDB().gCnn().execute(sql);
        return rs.value(QStringLiteral("n")).toInt32();
    }
    /// What a catalogue upload is given, read from the ERP's settings as a publication reads them once, with the
    /// FTP account `ftp`.
    static CatalogueUploadSettings storedUploadSettings(const FtpAccount& ftp = {}) {
        CatalogueUploadSettings s;
        s.accountCode = Cfg(QStringLiteral("FTP_CODIGOCTA"));
        s.remoteImageFolder = Cfg(QStringLiteral("DIR_WEB_IMG"));
        s.imageFolder = Cfg(QStringLiteral("SHOPCART_CARPETAIMG"));
        s.ftp = ftp;
        s.shop = readShopSettings();
        return s;
    }

    RecordingBanner::State m_banner;
};

/// ErpTest with the web shop: a MariaDB database of the test's own holding the web tables, and
/// gCnnMySQL opened on it through ConectarMySQL.
class UploadTest : public ErpTest {
protected:
    void SetUp() override {
        ErpTest::SetUp();
        REQUIRE_MARIADB(m_server);
        m_port.emplace("EM_TAVELIN_MYSQL_PORT", QByteArray::number(m_server.port));
        m_database = QStringLiteral("em_tavelin_web_%1").arg(getpid());
        m_web.open(m_server.connectionText());
        createWebShopDatabase(m_web, m_database);
        ConectarMySQL(m_server.host, m_database, m_server.user, m_server.password, QString());
        ASSERT_EQ(gCnnMySQL().state(), ado::StateOpen);
    }

    void TearDown() override {
        try {
            if (m_web.state() == ado::StateOpen) {
                m_web.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_database);
                m_web.close();
            }
        } catch (...) {
        }
        m_port.reset();
        ErpTest::TearDown();
    }

    /// Runs SQL on the web database (fixture work).
    void web(const QString& sql) { m_web.execute(sql); }
    /// The rows of a web query, each as its values' texts joined by "|" (NULL written as NULL), sorted.
    std::vector<QString> webRows(const QString& sql) {
        Recordset rs = m_web.execute(sql);
        std::vector<QString> out;
        for (; rs.state() == ado::StateOpen && !rs.eof(); rs.moveNext()) {
            QStringList values;
            for (int i = 0; i < rs.fields().count(); ++i) {
                const Variant v = rs.field(i).value();
                values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            out.push_back(values.join(u'|'));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    long webCount(const QString& table) {
        Recordset rs = m_web.execute(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table);
        return rs.value(QStringLiteral("n")).toInt32();
    }

    MariaDbServer m_server;
    QString m_database;
    Connection m_web;

private:
    std::optional<EnvGuard> m_port;
};
