// ctest-labels: startup
#include <vector>

#include <QByteArray>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "platform/JpegImage.h"

using namespace qen::platform;

namespace
{

// A small picture encoded with libjpeg: red left half, blue right half.
QByteArray EncodeTestPicture(int w, int h)
{
    // The error manager is installed before jpeg_create_compress because libjpeg reports its
    // errors through info.err from the first call on. The structs start zeroed so no field holds
    // garbage.
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer itself and fills in size when compression finishes. The
    // bytes are copied into a QByteArray and the buffer is then released with free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space and the component count must be
    // set before it is called.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // One row is reused for every scanline. Columns below w / 2 are pure red and the rest pure
    // blue; for w 64 that is red at x 0..31 and blue at x 32..63.
    std::vector<unsigned char> row(size_t(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[size_t(x) * 3 + 0] = x < w / 2 ? 255 : 0;
        row[size_t(x) * 3 + 1] = 0;
        row[size_t(x) * 3 + 2] = x < w / 2 ? 0 : 255;
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    free(buffer);
    return out;
}

} // namespace

TEST(Jpeg, DecodesAPicture)
{
    const QImage img = DecodeJpeg(EncodeTestPicture(64, 32));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(64, 32));
    // The probes at x 5 and x 60 lie well away from the colour edge at x 32, where lossy coding
    // blends the two colours, so a threshold of 200 holds at quality 95.
    EXPECT_GT(qRed(img.pixel(5, 16)), 200);
    EXPECT_GT(qBlue(img.pixel(60, 16)), 200);
}

TEST(Jpeg, DamagedPicturesGiveNoImageAndDoNotEndTheProcess)
{
    const QByteArray good = EncodeTestPicture(64, 32);
    struct Case {
        const char* name;
        QByteArray data;
    };
    // Each input is damaged in a different way: no bytes, a foreign signature, the first 20 bytes
    // of a valid picture, and a start marker followed by 200 filler bytes. Each must give a null
    // image and a non-empty message while the process keeps running.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not a jpeg", QByteArray("GIF89a not a jpeg at all")},
        {"header only", good.left(20)},
        {"bytes of garbage after the marker",
         QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(200, '\x13')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_TRUE(DecodeJpeg(c.data, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    // A missing file goes through the file-reading path, and only the null image is checked for
    // it.
    EXPECT_TRUE(DecodeJpegFile("/nonexistent/picture.jpg", &error).isNull());
}
