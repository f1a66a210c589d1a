#pragma once
// A PDF document writer with the operations the report export needs, over
// libharu. Pages, colours, rectangles, dashes, lines, the four sans faces,
// text, graphics state and images. Every failure of the library surfaces as a
// HolterError right after the call that caused it; the destructor never throws.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace holter::pdf {

class TPdfDoc;

// An image to embed: a raster (kept 8 bits per pixel with a palette where its
// colours fit, else RGB) or JPEG bytes passed through unchanged.
class TPdfImage {
public:
    enum class Kind { Bitmap, Jpeg };

    static TPdfImage bitmap(QImage image);
    static TPdfImage jpeg(QByteArray bytes);

    Kind kind() const noexcept { return kind_; }
    const QImage& image() const noexcept { return image_; }
    const QByteArray& jpegBytes() const noexcept { return jpeg_; }

private:
    Kind kind_ = Kind::Bitmap;
    QImage image_;
    QByteArray jpeg_;
};

// An 8-bit palettised image with each row run-length packed: a view drawn in
// few solid colours keeps a small part of its size while it waits to be
// deflated.
class TPdfPackedRaster {
public:
    // `image` is Format_Indexed8, or Format_RGB32 palettised as
    // convertToFormat(Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither)
    // would; raises HolterError for any other format.
    explicit TPdfPackedRaster(const QImage& image);
    // An RGB32 raster of this size to be given in bands with appendRows.
    TPdfPackedRaster(int width, int height);
    // The next rows of the raster, top to bottom, as the constructor packs
    // an RGB32 image. False, leaving the raster incomplete, when they bring
    // the colours past a palette's 256 (the whole image then takes Qt's
    // quantisation) or past the raster's height.
    bool appendRows(const QImage& rgb);
    bool complete() const noexcept { return int(starts_.size()) == height_; }

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    const QList<QRgb>& colorTable() const noexcept { return colors_; }
    // Row y's width() pixel bytes into out.
    void row(int y, std::uint8_t* out) const;

private:
    void packIndexed(const QImage& indexed);
    // False, leaving the raster incomplete, when it has more than 256 colours.
    bool packRgb(const QImage& rgb);
    void appendRow(const std::uint8_t* runs, std::size_t runBytes, const std::uint8_t* pixels);

    int width_ = 0;
    int height_ = 0;
    QList<QRgb> colors_;
    // Per row: its start in bytes_, and whether it is kept as it is (when
    // packing would not make it smaller) rather than as (count - 1, value)
    // pairs.
    std::vector<std::uint32_t> starts_;
    std::vector<bool> plain_;
    std::vector<std::uint8_t> bytes_;
    // Colours of RGB rows in order of first appearance, and the last one
    // looked up.
    std::array<QRgb, 256> table_{};
    int used_ = 0;
    QRgb lastColour_ = 0;
    int lastIndex_ = -1;
};

// A raster made ready for a document off the writer's thread: 8 bits per pixel
// with its palette where its colours fit, else RGB; the pixel bytes deflated
// when `deflated`. What addXObject writes for the same image, byte for byte.
struct TPdfRaster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> palette; // RGB triples; empty for RGB pixels
    bool deflated = false;
    QByteArray pixels;

    // Safe on any thread; raises HolterError for an empty image.
    static TPdfRaster encode(const QImage& image, bool deflated);
    // The same bytes as encode() of the image that was packed.
    static TPdfRaster encode(const TPdfPackedRaster& image, bool deflated);
};

// The current page. Coordinates are points from the lower-left corner.
class TPdfCanvas {
public:
    TPdfCanvas(const TPdfCanvas&) = delete;
    TPdfCanvas& operator=(const TPdfCanvas&) = delete;

    void setPageWidth(int points);
    void setPageHeight(int points);
    int pageWidth() const;
    int pageHeight() const;

    // Colours in the 0x00BBGGRR form.
    void setRGBFillColor(uint32_t color);
    void setRGBStrokeColor(uint32_t color);

    // y is the lower edge.
    void rectangle(double x, double y, double width, double height);
    void fill();
    // 0 is the thinnest line the device can draw.
    void setLineWidth(double width);
    // On and off lengths; an empty pattern or one whose first length is 0 is
    // a solid line.
    void setDash(std::span<const uint8_t> pattern, int phase);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void stroke();

    // "Arial", "Arial-Bold", "Arial-Italic" or "Arial-BoldItalic"; anything
    // else raises.
    void setFont(std::string_view name, double size);
    double fontSize() const noexcept { return fontSize_; }

    // One line with its baseline starting at (x, y), in a text object of its own.
    void textOut(double x, double y, std::u32string_view text);
    void textOut(double x, double y, const QString& text) { textOut(x, y, text.toStdU32String()); }

    void gSave();
    void gRestore();
    void concat(double a, double b, double c, double d, double e, double f);

    void beginText();
    void endText();
    // Draws at the text position and moves it to the end of the text.
    void showText(std::u32string_view text);
    void showText(const QString& text) { showText(text.toStdU32String()); }
    void moveTextPoint(double x, double y);
    void setLeading(double leading);
    void moveToNextLine();

    // Width in points in the current font: the glyph widths times the size
    // over 1000, without kerning.
    double textWidth(std::u32string_view text) const;
    // The number of leading characters whose width together is at most
    // `width` (a text that fits exactly fits whole).
    int measureText(std::u32string_view text, double width) const;

    // Paints the image registered under `name` into the rectangle whose
    // lower-left corner is (x, y).
    void drawXObject(double x, double y, double width, double height, const std::string& name);

private:
    friend class TPdfDoc;
    explicit TPdfCanvas(TPdfDoc& doc) : doc_(doc) {}
    void* page() const;
    const std::string& face() const;

    TPdfDoc& doc_;
    void* page_ = nullptr;
    std::string face_;
    double fontSize_ = 0;
};

class TPdfDoc {
public:
    TPdfDoc();
    ~TPdfDoc();
    TPdfDoc(const TPdfDoc&) = delete;
    TPdfDoc& operator=(const TPdfDoc&) = delete;

    // Starts an empty document, dropping pages and images.
    void newDoc();

    // Document information (strings outside Latin-1 are written with '?').
    void setTitle(const QString& title);
    void setAuthor(const QString& author);
    void setCreator(const QString& creator);

    // Deflates page contents and image data.
    void setCompression(bool flate);

    // Appends a page that becomes the current one.
    TPdfCanvas& addPage();
    // The current page; raises when there is none.
    TPdfCanvas& canvas();
    int pageCount() const noexcept { return pageCount_; }

    // Registers an image under a name unique in the document; the document
    // keeps it until it is written.
    void addXObject(const std::string& name, const TPdfImage& image);
    // The same for a raster encoded beforehand, with the document's
    // compression (raises otherwise).
    void addXObject(const std::string& name, const TPdfRaster& raster);
    bool hasXObject(const std::string& name) const { return images_.count(name) != 0; }

    // The whole file, written out as it is made (saveToBytes alone holds it
    // whole). FileError when the device cannot be written.
    QByteArray saveToBytes();
    void saveToStream(QIODevice& out);
    // Written beside `path` and renamed over it, so a failure leaves no
    // partial file under that name.
    void saveToFile(const std::filesystem::path& path);

    // Metrics of one of the four faces without a page: what the canvas's
    // textWidth and measureText give with that face and size set.
    double textWidth(std::string_view face, double size, std::u32string_view text);
    int measureText(std::string_view face, double size, std::u32string_view text, double width);

    // Raises the error libharu reported, if any, naming `operation`.
    void check(unsigned long status, const char* operation);

    struct ErrorState {
        unsigned long status = 0;
        unsigned long detail = 0;
    };

private:
    friend class TPdfCanvas;
    void* handle() const noexcept { return doc_; }
    void* font(std::string_view name);
    // The face as an embedded TrueType font in UTF-8, for the characters the
    // standard fonts' code page lacks; null when no such font is installed.
    void* fallbackFont(std::string_view name);
    void* loadRaster(const TPdfRaster& raster);
    // The whole file, handed to `sink` piece by piece as libharu writes it.
    void writeDocument(const std::function<void(const char*, std::size_t)>& sink);
    // Width of cp1252 bytes (or UTF-8 bytes in a fallback font) in
    // thousandths of the font size.
    unsigned unitsOf(void* font, const std::string& bytes);
    // Width in thousandths of one character of the text in the face.
    unsigned unitsOfChar(std::string_view face, char32_t c);

    // Image bytes wait in a temporary file until the document is written:
    // a 48-hour report's rasters would otherwise stay in memory whole.
    struct SpilledImages;

    ErrorState error_;
    void* doc_ = nullptr;
    std::unique_ptr<SpilledImages> spilled_;
    std::unique_ptr<TPdfCanvas> canvas_;
    std::map<std::string, void*> images_;
    std::map<std::string, void*, std::less<>> fonts_;
    int pageCount_ = 0;
    bool compressed_ = false;
    bool utfEncodings_ = false;
};

} // namespace holter::pdf
