/*
 * Loads a picture from bytes or a file, keeping the raw bytes and their kind for export and a
 * decoded image for drawing. draw paints that image into the rectangle that placement derives from
 * the stretch and keep-aspect flags.
 */
#include "platform/report/PictureView.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace holter::rpt {

bool PictureView::loadFromData(const QByteArray& bytes)
{
    clear();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is read from the data before decoding; only "jpeg" or "jpg" marks the kind Jpeg,
    // and every other readable format counts as Bitmap.
    const QByteArray format = reader.format().toLower();
    QImage image = reader.read();
    if (image.isNull())
        return false;
    kind_ = (format == "jpeg" || format == "jpg") ? Kind::Jpeg : Kind::Bitmap;
    bytes_ = bytes;
    image_ = std::move(image);
    return true;
}

bool PictureView::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        clear();
        return false;
    }
    return loadFromData(file.readAll());
}

void PictureView::clear()
{
    kind_ = Kind::None;
    bytes_.clear();
    image_ = QImage();
}

QRectF PictureView::placement() const
{
    const double pw = image_.width() * scaleX;
    const double ph = image_.height() * scaleY;
    if (!(flags & kStretch))
        return QRectF(x, y, pw, ph);
    // Stretching without keeping the aspect, or an empty image, fills the whole box.
    if (!(flags & kKeepAspect) || pw <= 0 || ph <= 0)
        return QRectF(x, y, dx, dy);
    // The smaller scale makes both sides fit. For example, a 200x100 box and a 100x100 picture
    // give min(2, 1) = 1, a 100x100 rectangle.
    const double ratio = std::min(dx / pw, dy / ph);
    return QRectF(x, y, pw * ratio, ph * ratio);
}

void PictureView::draw(QPainter& painter)
{
    calcGaps();
    showBackground(painter);
    if (!image_.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(placement(), image_);
        painter.restore();
    }
    showFrame(painter);
    restoreCoord();
}

} // namespace holter::rpt
