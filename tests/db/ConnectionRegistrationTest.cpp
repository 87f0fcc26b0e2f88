// Running a command and waiting for it, as the registration's helper does.
#include "db/ConnectionRegistration.h"
#include "TestSupport.h"

#include <QFile>

using RunAndWait = PromptTest;

TEST_F(RunAndWait, WaitsForTheProgramAndSaysWhenItCannotStart) {
    const QString script = path(QStringLiteral("tarda"));
    writeFile(script, "#!/bin/sh\nsleep 0.2\necho \"$1\" > \"$(dirname \"$0\")/hecho\"\n");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString error;
    // The script sleeps before writing its first argument to hecho, so that file only exists if
    // the call waited. The quoted argument arrives as one literal string, with $(id) left
    // unexpanded.
    EXPECT_TRUE(EjecutarCmdRegDB(u'"' + script + QStringLiteral("\" \"un valor; $(id)\""), error));
    EXPECT_EQ(readAll(path(QStringLiteral("hecho"))), QStringLiteral("un valor; $(id)\n")); // ended, not parsed
    EXPECT_EQ(error, QString());
    // A program that does not exist makes the call return false and fills error with a fixed text.
    EXPECT_FALSE(EjecutarCmdRegDB(path(QStringLiteral("no-existe")), error));
    EXPECT_EQ(error, QStringLiteral("Error al ejecutar el comando"));
}
