#pragma once

#include <QByteArrayView>
#include <QString>

namespace gdi {

// Text bytes of a metafile in the code page of the font's character set: Central European (238),
// and the default set (1), are Windows-1250, this system's own code page; symbol fonts (2) keep
// their byte values; every other set is read as Windows-1252.
QString decodeAnsi(QByteArrayView bytes, int charset);

} // namespace gdi
