#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

/// One entry of a remote folder listing: the Windows attribute bits as Booleans, three local times and
/// the size. A listing gives 0x10 for folders and 0x80 for files, and one modification time for all
/// three times.
class cDirItem {
public:
    /// Windows file attribute bits.
    enum Attribute : uint32_t {
        AttrReadOnly = 0x1,
        AttrHidden = 0x2,
        AttrSystem = 0x4,
        AttrDirectory = 0x10,
        AttrArchive = 0x20,
        AttrNormal = 0x80,
        AttrTemporary = 0x100,
        AttrCompressed = 0x800,
        AttrOffline = 0x1000,
    };

    bool ReadOnly = false;
    bool Hidden = false;
    bool System = false;
    bool Directory = false;
    bool Archive = false;
    bool Normal = false;
    bool Temporary = false;
    bool Compressed = false;
    bool Offline = false;
    QDateTime CreationTime; ///< local time
    QDateTime LastAccessTime;
    QDateTime LastWriteTime;
    int64_t FileSize = 0; ///< the whole size, also past 4 GB
    QString Filename;

    /// Sets each Boolean from its bit of the attribute word.
    void setAttributes(uint32_t attributes);
};
