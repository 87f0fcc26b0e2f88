/*
 * Tests the QR helpers. qrImageAddress must put the whole target into a single percent-encoded
 * data value after a trimmed host, and DownloadFile must leave a file only for a successful reply
 * of bounded size. A local HTTP fake answers each path with a chosen status and body. A closed
 * loopback port gives the unreachable case, and the deadline bounds the whole fixture.
 */
#include "publication/QrCode.h"
#include "HttpFake.h"
#include "LoopbackPorts.h"
#include "TestDeadline.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

using namespace std::chrono_literals;

namespace {

// The host is passed with blanks around it and the expected address has none. The first case shows
// ':', '/', '?', '=' and '&' encoded, so the target's own parameters stay inside data instead of
// joining the address.
TEST(QrAddress, TheTargetIsOneQueryValue) {
    struct Case {
        QString target, expected;
    } cases[] = {
        {"https://shop.example/cat?catalogo=1237&op=articulos&idrubro=ALL",
         "https://qr.example/v1/create-qr-code/?size=300x300&data="
         "https%3A%2F%2Fshop.example%2Fcat%3Fcatalogo%3D1237%26op%3Darticulos%26idrubro%3DALL"},
        {"miweb", "https://qr.example/v1/create-qr-code/?size=300x300&data=miweb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qrImageAddress(QStringLiteral(" qr.example "), DefaultQrSize, c.target), c.expected);
}

class QrDownload : public PromptTest {
protected:
    TestDeadline m_deadline{60s};
    HttpFake m_fake;
};

TEST_F(QrDownload, TheCheckFileIsInTheUsersFolderAndOnlyAGoodReplyCounts) {
    ASSERT_TRUE(m_fake.running());
    // 14:30:05 becomes 143005.png: hours, minutes and seconds, two digits each, inside folder().
    const QString file = qrCheckFile(QTime(14, 30, 5));
    EXPECT_EQ(file, folder() + QStringLiteral("/143005.png"));

    m_fake.setAnswers({FakeAnswer("/qr?ok", 200, "\x89PNG"), FakeAnswer("/qr?bad", 400, "no")});
    EXPECT_TRUE(DownloadFile(m_fake.url(QStringLiteral("/qr?ok")), file));
    // The body "\x89PNG" is four bytes, so the size shows the reply was written as received.
    EXPECT_EQ(QFileInfo(file).size(), 4);
    QFile::remove(file);
    EXPECT_FALSE(DownloadFile(m_fake.url(QStringLiteral("/qr?bad")), file));
    // The good file was removed first, so this proves the 400 reply wrote nothing.
    EXPECT_FALSE(QFile::exists(file));
    const ClosedPort closed;
    EXPECT_FALSE(DownloadFile(QStringLiteral("http://127.0.0.1:%1/qr").arg(closed.port()), file));

    // An "image" without end is no QR: it is cut at a size no QR image reaches, and no file stays.
    m_fake.setAnswers({FakeAnswer("/qr?flood", 200, "\x89PNG").withFlood(qint64(1) << 30, {}, false)});
    EXPECT_FALSE(DownloadFile(m_fake.url(QStringLiteral("/qr?flood")), file));
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
