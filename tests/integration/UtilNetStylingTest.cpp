// The form styling reaches a bar on the form by its class name only.
#include "RecordingBar.h"

#include "core/ui/AplicarEstilo.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsEquipo.h"
#include "platform/util/TextRules.h"
#include "suitecontrols/activitybar/ui/UtilNet.h"

#include <QVBoxLayout>

namespace {

using UtilNetStylingTest = BarTest;

TEST_F(UtilNetStylingTest, TheBarKeepsTheStyleTheFormStylingPassesToApplyColorStyle) {
    // The bar's own lookup gives ANA style 1; the form styling's style code 4 is the bar's theme 5.
    const QString login = vb::upper(ClsEquipo::instance().NombreUsuarioSesion());
    writeFile(path(QStringLiteral("rk512tw.ini")),
              QStringLiteral("[ANAStyles]\nStyles=0\n[%1_VENTASStyles]\nStyles=4\n").arg(login).toUtf8());
    gDB().gDBName = QStringLiteral("Ventas");

    QWidget form;
    form.setObjectName(QStringLiteral("frmPublicar"));
    auto* layout = new QVBoxLayout(&form);
    auto* bar = new UtilNet(&form);
    bar->setObjectName(QStringLiteral("UtilNet1"));
    layout->addWidget(bar);
    bar->UserControl_InitProperties();
    ASSERT_EQ(bar->Estilo(), 1);
    QStringList announced;
    QObject::connect(bar, &UtilNet::propertyChanged, [&](const QString& name) { announced << name; });

    AplicarEstilo(&form);
    EXPECT_EQ(bar->Estilo(), 5);
    EXPECT_EQ(bar->NormalBackColor(), barcolors::styleColors(5).normalBack);
    EXPECT_EQ(announced, QStringList{QStringLiteral("Theme")});

    AplicarEstilo(&form, true, 2);
    EXPECT_EQ(bar->Estilo(), 3);
}

} // namespace
