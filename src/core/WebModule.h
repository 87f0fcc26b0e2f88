#pragma once

#include "platform/util/Seam.h"

#include <QString>

/// What the program launcher needs of the web services: an opener of the suite's web modules. The
/// web services install theirs; until one is installed no entry is taken, and the launcher opens the
/// browser itself.
class WebModuleOpener {
public:
    virtual ~WebModuleOpener() = default;
    /// Offered a menu entry that begins with "msedge": true when it took the entry (signed on and
    /// opened the module, or tried to and said why it could not, with messages allowed by
    /// `showMessages`); false, having done nothing, when the entry is not one of its modules.
    virtual bool AbrirModuloWeb(const QString& entry, bool showMessages) = 0;

    /// The installed opener; until one is installed, one that takes no entry.
    static Seam<WebModuleOpener>& seam();
};

/// Offers the entry to the installed opener; false when none is installed.
bool AbrirModuloWeb(const QString& entry, bool showMessages);
