#pragma once

#include <QString>

/// Files the program keeps in a folder that other users may write too (the temporary folder, when TMPDIR names a
/// shared one): the error log, the FTP folder locks. Another user can create a file, a link or a pipe under such a
/// name before the program does; this is the one way the program opens them.
namespace ownfile {

/// Opens `path` (absolute) with `access` (O_RDWR, O_WRONLY | O_APPEND, ...), creating the file with mode 0600 when it
/// is missing. The name is never followed, the open never waits (on a pipe, say), and what it finds must be an
/// ordinary file of this user with no other name. The descriptor is not inherited by programs this one starts.
/// -1 otherwise, and `why` says why in the program's words: what stands under the name when that is why ("es un
/// enlace", "es de otro usuario", ...), else the system's refusal ("sin permiso", "el disco esta lleno", ...).
int open(const QString& path, int access, QString* why);

} // namespace ownfile
