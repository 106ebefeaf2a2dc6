#pragma once

// Loading and cutting of skin pictures. Skin files are replaceable by users, so every loader treats the
// file as untrusted: a missing, truncated, unknown or oversized picture gives an empty 0 x 0 image (no
// background, no faces, no region) instead of an error, and nothing large is read or allocated.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace vexa {

// Largest skin file read at all, and the largest picture decoded. The biggest window (the main window)
// is about 1100 x 720; the limits leave ample room for larger custom skins while bounding memory use
// to about 64 MiB per decoded picture.
inline constexpr qint64 SKIN_FILE_MAX_BYTES = 32 * 1024 * 1024;
inline constexpr int SKIN_IMAGE_MAX_SIDE = 4096;

// Decodes a JPEG, BMP or PNG file (chosen by content, not by name) into `image`, replacing what it held,
// and reports the size read from the decoded picture. Returns false (and an empty image of size 0 x 0)
// when the file is missing, unreadable, too large or not a picture.
bool LoadPictureFile(const QString& path, QImage& image, QSize& size);

// The same decoding for a caller that keeps the picture; a null image on failure.
QImage LoadPictureHandle(const QString& path);

// Replaces `destination` with a copy of `source` at `area` (left, top, right, bottom exclusive), one to
// one. An empty source leaves the destination untouched; an area of no size gives an empty face. Parts of
// the area outside the source stay black.
void CopyBitmapArea(QImage& destination, const QImage& source, const QRect& area);

} // namespace vexa
