#include "platform/prompt_ui/QtPrompter.h"
#include "platform/prompt_ui/QtTranslations.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Clicks the default button of the first message box that shows, and records what it saw.
struct BoxWatcher {
    QString title, text, defaultCaption;
    QRect geometry;
    int icon = 0;
    int buttons = 0;
    void start() {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // Read through properties: only the prompt layer builds message boxes.
                if (!w->inherits("QMessageBox") || !w->isVisible())
                    continue;
                timer->stop();
                timer->deleteLater();
                title = w->windowTitle();
                geometry = w->geometry();
                text = w->property("text").toString();
                icon = w->property("icon").toInt();
                const auto pushButtons = w->findChildren<QPushButton*>();
                buttons = static_cast<int>(pushButtons.size());
                for (QPushButton* b : pushButtons) {
                    if (b->isDefault()) {
                        defaultCaption = b->text();
                        b->click();
                    }
                }
                return;
            }
        });
        timer->start();
    }
};
} // namespace

TEST(QtPrompter, RealBoxAnswersWithTheButtonNumbers) {
    struct Case {
        int style;
        int answer;
        int buttons;
        int icon; // QMessageBox::Icon: 1 information, 2 warning, 3 critical, 4 question
        const char* caption;
    } cases[] = {
        {18, 3, 3, 3, "Anular"},   {2 + 16 + 256, 4, 3, 3, "Reintentar"},
        {20 + 256, 7, 2, 3, "No"}, {4 + 32, 6, 2, 4, "Sí"},
        {48, 1, 1, 2, "Aceptar"},  {3 + 64 + 512, 2, 3, 1, "Cancelar"},
    };
    for (const Case& c : cases) {
        BoxWatcher w;
        w.start();
        QtPrompter p;
        EXPECT_EQ(p.msgBox(QStringLiteral("<b>texto</b>"), c.style, QStringLiteral("Aviso")), c.answer) << c.style;
        EXPECT_EQ(w.buttons, c.buttons) << c.style;
        EXPECT_EQ(w.icon, c.icon) << c.style;
        EXPECT_EQ(w.defaultCaption, QString::fromUtf8(c.caption)) << c.style;
        EXPECT_EQ(w.title, QStringLiteral("Aviso"));
        EXPECT_EQ(w.text, QStringLiteral("<b>texto</b>"));
    }
}

// A box comes up over the middle of the window it belongs to, or of the screen when it has no framed window to
// belong to (start-up, or owned by the frameless busy banner): placed by the program once it knows its size, not
// left to the window manager, which puts it in a corner. A long text makes a box wider than a short one.
TEST(QtPrompter, ABoxComesUpOverTheMiddleOfItsWindowOrOfTheScreen) {
    QWidget banner(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    banner.setGeometry(0, 0, 300, 100);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Publicar Catalogo"));
    window.setGeometry(90, 70, 900, 620);
    const QString longText =
        QStringLiteral("No se pudo enviar la imagen 000123.bmp al servidor FTP 127.0.0.1: el servidor no respondio "
                       "en 30 segundos. Las imagenes que faltan quedan marcadas para la proxima publicacion.");
    const struct Case {
        const char* name;
        QWidget* owner;
        QString text;
    } cases[] = {
        {"no owner", nullptr, QStringLiteral("El usuario o clave es incorrecto")},
        {"no owner, long text", nullptr, longText},
        {"banner", &banner, QStringLiteral("El usuario o clave es incorrecto")},
        {"window", &window, QStringLiteral("Grabado")},
        {"window, long text", &window, longText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner) {
            c.owner->show();
            c.owner->activateWindow();
            QApplication::setActiveWindow(c.owner);
        }
        BoxWatcher w;
        w.start();
        QtPrompter p;
        p.msgBox(c.text, 16, QStringLiteral("Atencion!"));
        const QPoint middle = c.owner == &window ? window.frameGeometry().center()
                                                 : QGuiApplication::primaryScreen()->availableGeometry().center();
        EXPECT_LE((w.geometry.center() - middle).manhattanLength(), 4)
            << "box at " << w.geometry.x() << "," << w.geometry.y() << " size " << w.geometry.width() << "x"
            << w.geometry.height();
        if (c.owner)
            c.owner->hide();
    }
}

TEST(QtPrompter, TranslatesTheProgramsFileFilter) {
    struct Case {
        const char* filter;
        const char* result;
    } cases[] = {
        {"Base de Datos de Microsoft Access |*.MDB", "Base de Datos de Microsoft Access (*.MDB *.mdb)"},
        {"Imagenes|*.jpg;*.bmp|Todos|*.*", "Imagenes (*.jpg *.JPG *.bmp *.BMP);;Todos (*.*)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtPrompter::translateFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.result)) << c.filter;
}

namespace {
/// What the first visible dialog of the class `kind` shows: its buttons' captions and, for a file dialog, the
/// caption of the folder list. The dialog is then cancelled.
struct DialogWatcher {
    QStringList buttons;
    QString lookIn;
    void start(const char* kind) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, kind] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->inherits(kind) || !w->isVisible())
                    continue;
                timer->stop();
                timer->deleteLater();
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->isVisible())
                        buttons << b->text();
                if (auto* l = w->findChild<QLabel*>(QStringLiteral("lookInLabel")))
                    lookIn = l->text();
                QMetaObject::invokeMethod(w, "reject");
                return;
            }
        });
        timer->start();
    }
};
} // namespace

TEST(QtPrompter, InputBoxesAndFileDialogsSpeakSpanish) {
    ASSERT_TRUE(installSpanishQtTexts()) << "Qt's Spanish texts are missing (scripts/install.sh installs them)";
    QtPrompter p;
    DialogWatcher input;
    input.start("QInputDialog");
    EXPECT_EQ(p.inputBox(QStringLiteral("Catalogo"), QStringLiteral("Tarea")), std::nullopt);
    EXPECT_EQ(input.buttons, (QStringList{QStringLiteral("Aceptar"), QStringLiteral("Cancelar")}));

    DialogWatcher file;
    file.start("QFileDialog");
    EXPECT_EQ(p.openFile(QStringLiteral("Imagen"), QStringLiteral("Imagenes|*.jpg")), std::nullopt);
    EXPECT_EQ(file.lookIn, QStringLiteral("Ver en:"));
    EXPECT_FALSE(file.buttons.isEmpty());
    for (const QString& caption : file.buttons)
        EXPECT_FALSE(caption.contains(QStringLiteral("Cancel")) && !caption.contains(QStringLiteral("Cancelar")))
            << caption.toStdString();
}
