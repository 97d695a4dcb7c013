/*
 * Decodes JPEG bytes into an RGB888 QImage with libjpeg, turning library errors into a null image
 * and a message instead of an exit. DecodeJpegFile reads the whole file and passes the bytes to
 * DecodeJpeg. OnError formats the message into the error manager and longjmps back to the setjmp
 * in DecodeJpeg, which frees the decompressor and the heap image before returning.
 */
#include "platform/JpegImage.h"

#include <csetjmp>
#include <cstdio>

#include <QFile>

#include <jpeglib.h>

namespace qen::platform
{

namespace
{

// libjpeg's default error handler ends the process; ours jumps back.
struct ErrorManager {
    // Must stay the first member: OnError casts the library's err pointer, which points at base,
    // back to the whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info)
{
    auto* mgr = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, mgr->message);
    std::longjmp(mgr->jump, 1);
}

void OnMessage(j_common_ptr) {} // warnings are not shown

} // namespace

QImage DecodeJpeg(const QByteArray& data, QString* error)
{
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("empty picture");
        return {};
    }
    jpeg_decompress_struct info{};
    ErrorManager mgr{};
    info.err = jpeg_std_error(&mgr.base);
    mgr.base.error_exit = OnError;
    mgr.base.output_message = OnMessage;

    // Everything setjmp must not clobber lives outside the jump scope.
    QImage* image = new QImage;
    if (setjmp(mgr.jump)) {
        jpeg_destroy_decompress(&info);
        delete image;
        if (error)
            *error = QString::fromLocal8Bit(mgr.message);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // Requesting RGB output makes each decoded row three bytes per pixel, the layout of
    // Format_RGB888, so rows are read straight into the image's scanlines.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    // An image that could not be made is sent through the error handler, so it takes the same jump
    // and cleanup as a decoding error.
    if (image->isNull())
        (*info.err->error_exit)(reinterpret_cast<j_common_ptr>(&info));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    QImage result = std::move(*image);
    delete image;
    return result;
}

QImage DecodeJpegFile(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return DecodeJpeg(file.readAll(), error);
}

} // namespace qen::platform
