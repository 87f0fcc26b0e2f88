#pragma once

#include <QByteArray>
#include <QString>

/// Where the program keeps its files, and how it names them on this system.
namespace paths {

/// The program folder: $EM_TAVELIN_HOME when set, else the executable's folder. No trailing "/".
QString programFolder();
/// The program folder ending in "/".
QString programFolderWithSlash();
/// The running program's name without folder or extension ("EM_Tavelin").
QString executableName();
/// The user's own temporary folder: $TMPDIR when set, else privateTempFolder("/tmp"). No trailing
/// "/"; empty when there is no safe folder (said once on standard error).
QString tempFolder();
/// The user's private folder under `base`: base/em_tavelin-<uid>, created with mode 0700, used only
/// when it is a folder (not a link) of this user that nobody else can enter. When someone else holds
/// that name, a fresh private folder base/em_tavelin-<uid>-XXXXXX is made for this run instead (kept
/// for the process). Either replacement or failure is said once on standard error.
QString privateTempFolder(const QString& base);
/// Turns the "\" separators of paths that come from the ERP database or settings into "/".
QString toUnixPath(const QString& path);
/// A path the ERP database or the settings give, made absolute: its "\" read as "/" (toUnixPath), and one that
/// does not start with "/" taken under the program folder. The program folder is taken as it is: a "\" in its
/// name is part of the name.
QString underProgramFolder(const QString& configured);
/// `folder` ending in one "/" (repeated ones at its end made one), every other character as it is; empty stays
/// empty.
QString folderWithSlash(const QString& folder);
/// The path of an existing entry named `name` (letter case ignored) in `folder`; when none exists,
/// folder + "/" + name with the spelling given.
QString findCaseBlind(const QString& folder, const QString& name);
/// A file in the program folder, found without regard to letter case.
QString programFile(const QString& name);

/// Reads a text file as textcodec::decode reads bytes. Returns false when the file cannot be read.
bool readTextFile(const QString& path, QString* text);

} // namespace paths
