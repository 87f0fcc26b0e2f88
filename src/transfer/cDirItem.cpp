/*
 * Turns a Windows attribute word into the entry's Booleans, one bit each; any bit outside the nine
 * named ones is dropped.
 */
#include "cDirItem.h"

void cDirItem::setAttributes(uint32_t a) {
    ReadOnly = (a & AttrReadOnly) != 0;
    Hidden = (a & AttrHidden) != 0;
    System = (a & AttrSystem) != 0;
    Directory = (a & AttrDirectory) != 0;
    Archive = (a & AttrArchive) != 0;
    Normal = (a & AttrNormal) != 0;
    Temporary = (a & AttrTemporary) != 0;
    Compressed = (a & AttrCompressed) != 0;
    Offline = (a & AttrOffline) != 0;
}
