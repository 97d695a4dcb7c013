#pragma once
// JPEG pictures of the start-up panel and the example-file notice, decoded
// with libjpeg. A damaged or missing picture gives a null image, never an
// abort.
#include <QImage>
#include <QString>

namespace qen::platform
{

QImage DecodeJpegFile(const QString& fileName, QString* error = nullptr);
QImage DecodeJpeg(const QByteArray& data, QString* error = nullptr);

} // namespace qen::platform
