#pragma once

#include <QString>
#include <cstdint>
#include <optional>

/// The counters of one publication of a catalogue's images to the maker's image server.
struct MakerImageCounts {
    int32_t articles = 0;     ///< articles of the catalogue
    int32_t withImage = 0;    ///< articles with a local main image
    int32_t uploaded = 0;     ///< main images sent
    int32_t withoutImage = 0; ///< articles without a local main image
    int32_t failed = 0;       ///< main images that could not be sent
};

/// "Publicar Imagenes": sends the main image (id.bmp, else id.jpg) and the thumbs4 thumbnail of every
/// article of the catalogue to "/Clientes/<account code>/<base Id>/imagenes" (thumbnails to its
/// "thumbs4" subfolder) on the maker's image server, showing progress in the progress window, and ends
/// with the summary box. Missing data, no local images or a refused connection end it with their
/// message; so does no catalogue, or catalogue 0. The counters are returned for the caller (all 0 when it
/// ended before uploading).
MakerImageCounts publicarImagenesFabricante(std::optional<int32_t> catalogue);
