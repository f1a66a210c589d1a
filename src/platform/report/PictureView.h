#pragma once
// A picture: the original bytes and their kind (JPEG, or bitmap for any other
// image Qt reads), which the PDF export embeds, and the decoded image, which
// the screen and the printer draw. flags: 1 stretch, 4 keep aspect ratio.
#include "platform/report/View.h"

#include <QByteArray>
#include <QImage>

namespace holter::rpt {

class PictureView : public View {
public:
    enum class Kind { None, Bitmap, Jpeg };
    enum : int { kStretch = 1, kKeepAspect = 4 };

    PictureView() : View(kTypePicture) {}

    QString className() const override { return QStringLiteral("Picture"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new PictureView(*this)); }
    void draw(QPainter& painter) override;

    // Replaces the picture; false (and no picture) when Qt cannot read it.
    bool loadFromData(const QByteArray& bytes);
    bool loadFromFile(const QString& path);
    void clear();

    Kind kind() const { return kind_; }
    const QByteArray& bytes() const { return bytes_; }
    const QImage& image() const { return image_; }

    // Where the picture goes in device pixels: natural size (one pixel per
    // report unit) at the top-left corner, stretched over the box, or
    // stretched with its aspect kept, anchored at the top-left corner.
    QRectF placement() const;

protected:
    PictureView(const PictureView&) = default;

private:
    Kind kind_ = Kind::None;
    QByteArray bytes_;
    QImage image_;
};

} // namespace holter::rpt
