#pragma once

#include <QString>

/// The full form of a path that may be relative to the program folder ("\" read as "/"):
/// - a text of at most two characters gives the empty text;
/// - a path is absolute when it starts with "/";
/// - it names a folder when it ends in "/", when it is an existing folder, or when it has no "." after
///   its first character; otherwise it names a file;
/// - a file keeps its absolute path, a relative one goes under the program folder, whose name is taken as it is
///   (a "\" in it is part of the name);
/// - a folder is given the same way, ending in "/".
QString RutaAbsoluta(const QString& path);
