#pragma once

#include <QString>
#include <vector>

/// Records that the logged-in user entered a program of the suite: one row in Control_Acceso with the
/// machine, the user, the program, the menu task the user's rights give for it and the local time. The
/// name is the program to record; the empty text stands for this executable. A user still unknown
/// (gUsuarioSistema empty) is taken to be the database login user. Each failing step is skipped (and
/// logged); a failing insert is rolled back, recorded and shown to the operator.
void RegistraIngresoTarea(const QString& name);

/// The bare server name of a server text: what follows its first "/", up to its first ":" ("tcp/host:1433"
/// gives "host"). A local database server "sqlite:<folder>" comes back unchanged.
QString ObtieneIP(const QString& server);

/// The suite's table of executables whose access is filed differently, tried in order.
struct AccessNameRule {
    enum class Kind {
        FiledAs,  ///< the program's menu rows are filed under `filedAs`
        NoRights, ///< the rights query is skipped: the row is written with no task
        NoRecord, ///< nothing is recorded
    };
    QString executable; ///< compared without regard to letter case
    Kind kind = Kind::FiledAs;
    QString filedAs;
};
/// The rules of the other programs of the suite; this program is in none of them, so it starts empty.
std::vector<AccessNameRule>& accessNameRules();
