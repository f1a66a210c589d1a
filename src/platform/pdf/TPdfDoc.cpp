/*
 * Builds PDF documents through libharu. TPdfDoc owns the libharu document and turns every libharu
 * status into a HolterError through check. It caches fonts and named images per document and
 * writes the finished file to a caller's sink. TPdfCanvas draws on the page most recently added
 * and splits text into runs for the standard WinAnsi fonts and for a Liberation TrueType fallback.
 * Images become TPdfRaster pixel streams, deflated or raw, and TPdfPackedRaster keeps palettised
 * rows run-length packed until they are encoded. Pixel bytes are spilled to one temporary file and
 * read back while the document is saved.
 */
#include "platform/pdf/TPdfDoc.h"

#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/stdioFile.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QPainter>

#include <hpdf.h>
#include <zlib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <vector>

namespace holter::pdf {

namespace {

// libharu calls this from C: it only records the first error, the call that
// failed is checked once it has returned.
void recordError(HPDF_STATUS status, HPDF_STATUS detail, void* user) noexcept
{
    // user is the ErrorState that TPdfDoc passed to HPDF_New. Keeping only the first status means
    // check reports the error that started a failure, not the ones that followed from it.
    auto* state = static_cast<TPdfDoc::ErrorState*>(user);
    if (state->status == 0) {
        state->status = status;
        state->detail = detail;
    }
}

HPDF_Page asPage(void* p) { return static_cast<HPDF_Page>(p); }

// Characters the standard fonts' WinAnsi code page cannot show.
bool needsFallback(char32_t c) { return c != 0 && text::unicodeToCp1252(c) == 0; }

// The TrueType faces drawn for those characters, in the order of kFaces.
constexpr const char* kFallbackFiles[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                          "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"};
// The liberation2 folder is searched first, and the first folder that has the file is used.
constexpr const char* kFallbackFolders[] = {"/usr/share/fonts/truetype/liberation2/",
                                            "/usr/share/fonts/truetype/liberation/"};

std::string latin1(const QString& s)
{
    std::string out;
    for (char32_t c : s.toStdU32String())
        out += (c >= 0x20 && c <= 0xFF && !(c >= 0x7F && c < 0xA0)) ? static_cast<char>(c) : '?';
    return out;
}

struct Face {
    const char* name;
    const char* base;
};
// The application's font names map onto the Helvetica standard fonts. A face's position here is
// also its position in kFallbackFiles.
constexpr std::array<Face, 4> kFaces{{{"Arial", "Helvetica"},
                                      {"Arial-Bold", "Helvetica-Bold"},
                                      {"Arial-Italic", "Helvetica-Oblique"},
                                      {"Arial-BoldItalic", "Helvetica-BoldOblique"}}};

// Deflate level of rasters: lower levels are hardly faster on full-page views
// at print resolution but make them a third larger.
constexpr int kRasterDeflateLevel = Z_DEFAULT_COMPRESSION;

// A raster with few colours becomes 8 bits per pixel with a palette, which
// keeps full-page views small; others become opaque RGB.
QImage preparedRaster(const QImage& source)
{
    QImage image = source;
    // Mono images are widened to one index byte per pixel, since the PDF image is always written
    // at 8 bits per component.
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        image = image.convertToFormat(QImage::Format_Indexed8);
    // Opaque by the palette written (its alpha is never read): no copy.
    if (image.format() == QImage::Format_Indexed8)
        return image;
    // Transparent areas are painted over white, so they print as blank paper.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        p.end();
        image = flat;
    } else {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    QHash<QRgb, int> index;
    QList<QRgb> table;
    // The scan stops once 257 colours are known. One beyond a palette's 256 is enough to choose
    // RGB, so the rest of the image is not scanned.
    for (int y = 0; y < image.height() && table.size() <= 256; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to opaque, so pixels that differ only in their alpha bits share an
            // index.
            const QRgb c = line[x] | 0xFF000000u;
            if (!index.contains(c)) {
                // The 257th colour is appended without an index only to mark the overflow. The
                // break ends this row, and the outer loop condition ends the scan.
                if (table.size() == 256) {
                    table.append(c);
                    break;
                }
                index.insert(c, static_cast<int>(table.size()));
                table.append(c);
            }
        }
    }
    if (table.size() > 256)
        return image.convertToFormat(QImage::Format_RGB888);
    QImage indexed(image.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            out[x] = static_cast<uchar>(index.value(line[x] | 0xFF000000u));
    }
    return indexed;
}

} // namespace

// --- TPdfImage ---------------------------------------------------------------

TPdfImage TPdfImage::bitmap(QImage image)
{
    TPdfImage result;
    result.kind_ = Kind::Bitmap;
    result.image_ = std::move(image);
    return result;
}

TPdfImage TPdfImage::jpeg(QByteArray bytes)
{
    TPdfImage result;
    result.kind_ = Kind::Jpeg;
    result.jpeg_ = std::move(bytes);
    return result;
}

// --- TPdfCanvas --------------------------------------------------------------

void* TPdfCanvas::page() const
{
    // Every drawing call passes through here, so using the canvas before addPage throws instead of
    // handing libharu a null page.
    if (!page_)
        throw HolterError("TPdfCanvas : no page");
    return page_;
}

void TPdfCanvas::setPageWidth(int points)
{
    doc_.check(HPDF_Page_SetWidth(asPage(page()), static_cast<HPDF_REAL>(points)), "TPdfCanvas::setPageWidth");
}

void TPdfCanvas::setPageHeight(int points)
{
    doc_.check(HPDF_Page_SetHeight(asPage(page()), static_cast<HPDF_REAL>(points)), "TPdfCanvas::setPageHeight");
}

int TPdfCanvas::pageWidth() const
{
    const HPDF_REAL width = HPDF_Page_GetWidth(asPage(page()));
    // The getters return a value rather than a status. check is called with HPDF_OK so that any
    // error recordError caught during the call still throws.
    doc_.check(HPDF_OK, "TPdfCanvas::pageWidth");
    return static_cast<int>(width);
}

int TPdfCanvas::pageHeight() const
{
    const HPDF_REAL height = HPDF_Page_GetHeight(asPage(page()));
    doc_.check(HPDF_OK, "TPdfCanvas::pageHeight");
    return static_cast<int>(height);
}

void TPdfCanvas::setRGBFillColor(uint32_t c)
{
    // Red is the low byte and blue the third: 0x0000FF is red and 0xFF0000 is blue.
    doc_.check(HPDF_Page_SetRGBFill(asPage(page()), (c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                                    ((c >> 16) & 0xFF) / 255.0f),
               "TPdfCanvas::setRGBFillColor");
}

void TPdfCanvas::setRGBStrokeColor(uint32_t c)
{
    doc_.check(HPDF_Page_SetRGBStroke(asPage(page()), (c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                                      ((c >> 16) & 0xFF) / 255.0f),
               "TPdfCanvas::setRGBStrokeColor");
}

void TPdfCanvas::rectangle(double x, double y, double width, double height)
{
    doc_.check(HPDF_Page_Rectangle(asPage(page()), static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                                   static_cast<HPDF_REAL>(width), static_cast<HPDF_REAL>(height)),
               "TPdfCanvas::rectangle");
}

void TPdfCanvas::fill()
{
    doc_.check(HPDF_Page_Fill(asPage(page())), "TPdfCanvas::fill");
}

void TPdfCanvas::setLineWidth(double width)
{
    doc_.check(HPDF_Page_SetLineWidth(asPage(page()), static_cast<HPDF_REAL>(width)), "TPdfCanvas::setLineWidth");
}

void TPdfCanvas::setDash(std::span<const uint8_t> pattern, int phase)
{
    // An empty pattern, or one whose first length is 0, turns dashing off and gives a solid line.
    if (pattern.empty() || pattern[0] == 0) {
        doc_.check(HPDF_Page_SetDash(asPage(page()), nullptr, 0, 0), "TPdfCanvas::setDash");
        return;
    }
    std::vector<HPDF_UINT16> lengths(pattern.begin(), pattern.end());
    // Each length is widened to HPDF_UINT16, and a negative phase is treated as 0.
    doc_.check(HPDF_Page_SetDash(asPage(page()), lengths.data(), static_cast<HPDF_UINT>(lengths.size()),
                                 static_cast<HPDF_UINT>(phase < 0 ? 0 : phase)),
               "TPdfCanvas::setDash");
}

void TPdfCanvas::moveTo(double x, double y)
{
    doc_.check(HPDF_Page_MoveTo(asPage(page()), static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y)),
               "TPdfCanvas::moveTo");
}

void TPdfCanvas::lineTo(double x, double y)
{
    doc_.check(HPDF_Page_LineTo(asPage(page()), static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y)),
               "TPdfCanvas::lineTo");
}

void TPdfCanvas::stroke()
{
    doc_.check(HPDF_Page_Stroke(asPage(page())), "TPdfCanvas::stroke");
}

void TPdfCanvas::setFont(std::string_view name, double size)
{
    // font() throws for an unknown name before the page is touched. face_ and fontSize_ change
    // only after libharu has accepted the font.
    void* font = doc_.font(name);
    doc_.check(HPDF_Page_SetFontAndSize(asPage(page()), static_cast<HPDF_Font>(font), static_cast<HPDF_REAL>(size)),
               "TPdfCanvas::setFont");
    face_ = std::string(name);
    fontSize_ = size;
}

void TPdfCanvas::textOut(double x, double y, std::u32string_view text)
{
    // Each call opens and closes its own text object, with the text placed at (x, y).
    beginText();
    moveTextPoint(x, y);
    showText(text);
    endText();
}

void TPdfCanvas::gSave()
{
    doc_.check(HPDF_Page_GSave(asPage(page())), "TPdfCanvas::gSave");
}

void TPdfCanvas::gRestore()
{
    doc_.check(HPDF_Page_GRestore(asPage(page())), "TPdfCanvas::gRestore");
}

void TPdfCanvas::concat(double a, double b, double c, double d, double e, double f)
{
    doc_.check(HPDF_Page_Concat(asPage(page()), static_cast<HPDF_REAL>(a), static_cast<HPDF_REAL>(b),
                                static_cast<HPDF_REAL>(c), static_cast<HPDF_REAL>(d), static_cast<HPDF_REAL>(e),
                                static_cast<HPDF_REAL>(f)),
               "TPdfCanvas::concat");
}

void TPdfCanvas::beginText()
{
    doc_.check(HPDF_Page_BeginText(asPage(page())), "TPdfCanvas::beginText");
}

void TPdfCanvas::endText()
{
    doc_.check(HPDF_Page_EndText(asPage(page())), "TPdfCanvas::endText");
}

void TPdfCanvas::showText(std::u32string_view text)
{
    // Runs the code page has go in the standard font; the others, where a
    // fallback font is installed, in that font.
    size_t from = 0;
    while (from < text.size()) {
        // Runs alternate by code page membership. "Aé中B" gives "Aé" in the standard font (é is in
        // cp1252), then "中" in the fallback, then "B".
        const bool inCodePage = !needsFallback(text[from]);
        size_t to = from;
        while (to < text.size() && !needsFallback(text[to]) == inCodePage)
            ++to;
        const std::u32string_view run = text.substr(from, to - from);
        // When no fallback font is installed, out-of-page characters still go through toCp1252 in
        // the standard font.
        void* fallback = inCodePage ? nullptr : doc_.fallbackFont(face());
        if (fallback) {
            auto* p = asPage(page());
            doc_.check(HPDF_Page_SetFontAndSize(p, static_cast<HPDF_Font>(fallback), static_cast<HPDF_REAL>(fontSize_)),
                       "TPdfCanvas::showText");
            doc_.check(HPDF_Page_ShowText(p, text::unicodeToUtf8(run).c_str()), "TPdfCanvas::showText");
            // The standard font is set again after each fallback run, so the next run and later
            // text use the font chosen by setFont.
            doc_.check(HPDF_Page_SetFontAndSize(p, static_cast<HPDF_Font>(doc_.font(face_)),
                                                static_cast<HPDF_REAL>(fontSize_)),
                       "TPdfCanvas::showText");
        } else {
            doc_.check(HPDF_Page_ShowText(asPage(page()), text::toCp1252(run).c_str()), "TPdfCanvas::showText");
        }
        from = to;
    }
}

void TPdfCanvas::moveTextPoint(double x, double y)
{
    doc_.check(HPDF_Page_MoveTextPos(asPage(page()), static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y)),
               "TPdfCanvas::moveTextPoint");
}

void TPdfCanvas::setLeading(double leading)
{
    doc_.check(HPDF_Page_SetTextLeading(asPage(page()), static_cast<HPDF_REAL>(leading)), "TPdfCanvas::setLeading");
}

void TPdfCanvas::moveToNextLine()
{
    doc_.check(HPDF_Page_MoveToNextLine(asPage(page())), "TPdfCanvas::moveToNextLine");
}

const std::string& TPdfCanvas::face() const
{
    // Reached by measuring text, or by a fallback run, when no setFont has happened since the last
    // addPage or newDoc.
    if (face_.empty())
        throw HolterError("TPdfCanvas::textWidth : no font set");
    return face_;
}

double TPdfCanvas::textWidth(std::u32string_view text) const
{
    return doc_.textWidth(face(), fontSize_, text);
}

int TPdfCanvas::measureText(std::u32string_view text, double width) const
{
    return doc_.measureText(face(), fontSize_, text, width);
}

void TPdfCanvas::drawXObject(double x, double y, double width, double height, const std::string& name)
{
    // Images belong to the document, so once added under a name they can be drawn on any page.
    const auto it = doc_.images_.find(name);
    if (it == doc_.images_.end())
        throw HolterError("TPdfCanvas::drawXObject : no image named " + name);
    doc_.check(HPDF_Page_DrawImage(asPage(page()), static_cast<HPDF_Image>(it->second), static_cast<HPDF_REAL>(x),
                                   static_cast<HPDF_REAL>(y), static_cast<HPDF_REAL>(width),
                                   static_cast<HPDF_REAL>(height)),
               "TPdfCanvas::drawXObject");
}

// --- TPdfDoc -----------------------------------------------------------------

// One temporary file holding every image's bytes end to end; each image's
// stream reads its own span of it back when the document is written.
struct TPdfDoc::SpilledImages {
    // offset and size locate one image's bytes in the shared file, and position is its stream's
    // read cursor within that span.
    struct Span {
        std::FILE* file;
        long offset;
        HPDF_UINT32 size;
        HPDF_UINT32 position = 0;
    };

    // std::tmpfile may give null. In that case store always returns null and every image stays in
    // memory.
    SpilledImages() : file(std::tmpfile()) {}
    ~SpilledImages()
    {
        if (file)
            std::fclose(file);
    }
    SpilledImages(const SpilledImages&) = delete;
    SpilledImages& operator=(const SpilledImages&) = delete;

    // The bytes stored and a stream reading them; null when they cannot be
    // stored, and the caller keeps them in memory.
    HPDF_Stream store(HPDF_MMgr mmgr, const QByteArray& bytes)
    {
        // Seeking to the end before each write is needed because the read callbacks of stored
        // streams move the shared file position.
        if (!file || std::fseek(file, end, SEEK_SET) != 0
            || std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file) != std::size_t(bytes.size()))
            return nullptr;
        // end moves only after a complete write, so a later store writes over any bytes a failed
        // write left behind.
        spans.push_back({file, end, static_cast<HPDF_UINT32>(bytes.size())});
        end += static_cast<long>(bytes.size());
        // The stream's attr points at the Span in the deque. push_back on a deque never moves
        // existing elements, so earlier streams stay valid.
        return HPDF_CallbackReader_New(mmgr, &read, &seek, &tell, &size, &spans.back());
    }

    static HPDF_STATUS read(HPDF_Stream stream, HPDF_BYTE* ptr, HPDF_UINT* count)
    {
        Span& s = *static_cast<Span*>(stream->attr);
        const HPDF_UINT wanted = *count;
        // Reads are clamped to the span, so a stream never returns the next image's bytes. With
        // size 100, position 90 and 64 wanted, it gives 10 bytes and HPDF_STREAM_EOF.
        const HPDF_UINT n = std::min<HPDF_UINT>(wanted, s.size - s.position);
        // Each read seeks first, as every span shares one FILE position.
        if (n > 0
            && (std::fseek(s.file, s.offset + long(s.position), SEEK_SET) != 0 || std::fread(ptr, 1, n, s.file) != n))
            return HPDF_FILE_IO_ERROR;
        s.position += n;
        *count = n;
        return n < wanted ? HPDF_STREAM_EOF : HPDF_OK;
    }
    static HPDF_STATUS seek(HPDF_Stream stream, HPDF_INT pos, HPDF_WhenceMode mode)
    {
        Span& s = *static_cast<Span*>(stream->attr);
        // The origin is the start of the span, the current position or the span's end. Targets
        // outside 0..size fail.
        const long base = mode == HPDF_SEEK_SET ? 0 : mode == HPDF_SEEK_CUR ? long(s.position) : long(s.size);
        const long to = base + pos;
        if (to < 0 || to > long(s.size))
            return HPDF_FILE_IO_ERROR;
        s.position = static_cast<HPDF_UINT32>(to);
        return HPDF_OK;
    }
    static HPDF_INT32 tell(HPDF_Stream stream) { return HPDF_INT32(static_cast<Span*>(stream->attr)->position); }
    static HPDF_UINT32 size(HPDF_Stream stream) { return static_cast<Span*>(stream->attr)->size; }

    std::FILE* file;
    long end = 0;
    std::deque<Span> spans; // stable addresses: the streams point into it
};

TPdfDoc::TPdfDoc()
{
    // recordError gets &error_, so every error libharu raises for this document lands in error_.
    doc_ = HPDF_New(&recordError, &error_);
    if (!doc_)
        throw HolterError("TPdfDoc : cannot create the document");
    // One canvas object serves the document and is pointed at each new page in turn.
    canvas_.reset(new TPdfCanvas(*this));
}

TPdfDoc::~TPdfDoc()
{
    HPDF_Free(static_cast<HPDF_Doc>(doc_));
}

void TPdfDoc::check(unsigned long status, const char* operation)
{
    // A call that returned OK can still have recorded an error, as the getters do, and a failing
    // status with no recorded error still throws.
    if (status == HPDF_OK && error_.status == 0)
        return;
    // The recorded error, the first of the call, is preferred over the returned status.
    const unsigned long code = error_.status ? error_.status : status;
    const unsigned long detail = error_.detail;
    // Both this record and libharu's own are cleared before throwing, so the document stays usable
    // and the next check sees no stale error.
    error_ = {};
    HPDF_ResetError(static_cast<HPDF_Doc>(doc_));
    char text[64];
    // The message gives the code in hexadecimal, at least four digits, and the detail in decimal.
    std::snprintf(text, sizeof text, " : PDF writer error 0x%04lX (%lu)", code, detail);
    throw HolterError(operation + std::string(text));
}

void TPdfDoc::newDoc()
{
    check(HPDF_NewDoc(static_cast<HPDF_Doc>(doc_)), "TPdfDoc::newDoc");
    spilled_.reset(); // the old document's streams went with it
    canvas_->page_ = nullptr;
    canvas_->face_.clear();
    canvas_->fontSize_ = 0;
    // The cached fonts and images are handles into the previous document, so they are dropped
    // together with it.
    images_.clear();
    fonts_.clear();
    utfEncodings_ = false;
    pageCount_ = 0;
    // A compression chosen earlier is set again on the new document.
    if (compressed_)
        setCompression(true);
}

void TPdfDoc::setTitle(const QString& title)
{
    check(HPDF_SetInfoAttr(static_cast<HPDF_Doc>(doc_), HPDF_INFO_TITLE, latin1(title).c_str()), "TPdfDoc::setTitle");
}

void TPdfDoc::setAuthor(const QString& author)
{
    check(HPDF_SetInfoAttr(static_cast<HPDF_Doc>(doc_), HPDF_INFO_AUTHOR, latin1(author).c_str()),
          "TPdfDoc::setAuthor");
}

void TPdfDoc::setCreator(const QString& creator)
{
    check(HPDF_SetInfoAttr(static_cast<HPDF_Doc>(doc_), HPDF_INFO_CREATOR, latin1(creator).c_str()),
          "TPdfDoc::setCreator");
}

void TPdfDoc::setCompression(bool flate)
{
    check(HPDF_SetCompressionMode(static_cast<HPDF_Doc>(doc_), flate ? HPDF_COMP_ALL : HPDF_COMP_NONE),
          "TPdfDoc::setCompression");
    // compressed_ also decides how addXObject encodes bitmaps, and a TPdfRaster passed in must
    // match it.
    compressed_ = flate;
}

TPdfCanvas& TPdfDoc::addPage()
{
    HPDF_Page page = HPDF_AddPage(static_cast<HPDF_Doc>(doc_));
    // HPDF_AddPage gives null on failure. check then throws, with any error recordError caught.
    check(page ? HPDF_OK : HPDF_INVALID_PAGE, "TPdfDoc::addPage");
    canvas_->page_ = page;
    // Each page starts with no font, so text on it needs setFont first.
    canvas_->face_.clear();
    canvas_->fontSize_ = 0;
    ++pageCount_;
    return *canvas_;
}

TPdfCanvas& TPdfDoc::canvas()
{
    if (!canvas_->page_)
        throw HolterError("TPdfDoc::canvas : no page");
    return *canvas_;
}

void* TPdfDoc::font(std::string_view name)
{
    // Standard fonts are fetched from libharu once per document and then served from fonts_ by
    // name.
    if (const auto it = fonts_.find(name); it != fonts_.end())
        return it->second;
    for (const Face& face : kFaces) {
        if (name == face.name) {
            HPDF_Font font = HPDF_GetFont(static_cast<HPDF_Doc>(doc_), face.base, "WinAnsiEncoding");
            check(font ? HPDF_OK : HPDF_INVALID_FONT, "TPdfDoc::font");
            fonts_.emplace(std::string(name), font);
            return font;
        }
    }
    // Names outside kFaces are refused, whatever their case.
    throw HolterError("TPdfCanvas::setFont : unknown font " + std::string(name));
}

unsigned TPdfDoc::unitsOf(void* font, const std::string& bytes)
{
    if (bytes.empty())
        return 0;
    // HPDF_Font_TextWidth counts in thousandths of the font size; the callers scale by size /
    // 1000.
    const HPDF_TextWidth tw = HPDF_Font_TextWidth(static_cast<HPDF_Font>(font),
                                                  reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
                                                  static_cast<HPDF_UINT>(bytes.size()));
    check(HPDF_OK, "TPdfCanvas::textWidth");
    return tw.width;
}

void* TPdfDoc::fallbackFont(std::string_view name)
{
    // The prefix keeps fallback entries apart from standard-font entries in the same cache.
    const std::string key = "fallback " + std::string(name);
    if (const auto it = fonts_.find(key); it != fonts_.end())
        return it->second;
    void* result = nullptr;
    // Only the face whose name matches is tried, and the loop stops once a font is loaded.
    for (size_t i = 0; i < kFaces.size() && !result; ++i) {
        if (name != kFaces[i].name)
            continue;
        for (const char* folder : kFallbackFolders) {
            const std::string path = std::string(folder) + kFallbackFiles[i];
            if (!std::filesystem::exists(path))
                continue;
            auto* doc = static_cast<HPDF_Doc>(doc_);
            if (!utfEncodings_) {
                // UTF encodings are switched on once per document, before the first TrueType font
                // is fetched with UTF-8.
                check(HPDF_UseUTFEncodings(doc), "TPdfDoc::fallbackFont");
                utfEncodings_ = true;
            }
            // HPDF_TRUE embeds the font in the document.
            const char* loaded = HPDF_LoadTTFontFromFile(doc, path.c_str(), HPDF_TRUE);
            check(loaded ? HPDF_OK : HPDF_INVALID_FONT, "TPdfDoc::fallbackFont");
            HPDF_Font font = HPDF_GetFont(doc, loaded, "UTF-8");
            check(font ? HPDF_OK : HPDF_INVALID_FONT, "TPdfDoc::fallbackFont");
            result = font;
            break;
        }
    }
    // A null result is cached too, so a missing font file is searched for only once per document.
    fonts_.emplace(key, result);
    return result;
}

unsigned TPdfDoc::unitsOfChar(std::string_view face, char32_t c)
{
    // A character outside the code page is measured in the fallback font when one is installed.
    // Every other character is measured in the standard font through cp1252.
    if (needsFallback(c))
        if (void* fallback = fallbackFont(face))
            return unitsOf(fallback, text::unicodeToUtf8(std::u32string_view(&c, 1)));
    return unitsOf(font(face), text::toCp1252(std::u32string_view(&c, 1)));
}

double TPdfDoc::textWidth(std::string_view face, double size, std::u32string_view text)
{
    // A text wholly in the code page is measured in one libharu call.
    if (std::none_of(text.begin(), text.end(), needsFallback))
        return unitsOf(font(face), text::toCp1252(text)) * size / 1000.0;
    unsigned units = 0;
    for (char32_t c : text)
        units += unitsOfChar(face, c);
    // Summing units before scaling gives the same result as the fast path: 500 units at size 10 is
    // 5 points.
    return units * size / 1000.0;
}

int TPdfDoc::measureText(std::string_view face, double size, std::u32string_view text, double width)
{
    // Whole thousandths are summed, so a text measured against its own
    // width fits whole.
    unsigned units = 0;
    int count = 0;
    for (char32_t c : text) {
        units += unitsOfChar(face, c);
        // count is the number of leading characters that fit. Characters of 600 units at size 10
        // against width 13 give 2 (6, then 12, then 18 > 13).
        if (units * size / 1000.0 > width)
            break;
        ++count;
    }
    return count;
}

namespace {

void appendPalette(TPdfRaster& out, const QList<QRgb>& table)
{
    // Three bytes per entry, red, green and blue, in index order, the layout an Indexed DeviceRGB
    // lookup string takes.
    out.palette.reserve(std::size_t(table.size()) * 3);
    for (QRgb c : table) {
        out.palette.push_back(static_cast<std::uint8_t>(qRed(c)));
        out.palette.push_back(static_cast<std::uint8_t>(qGreen(c)));
        out.palette.push_back(static_cast<std::uint8_t>(qBlue(c)));
    }
}

// The pixel bytes, row(y) giving rowBytes bytes of row y; deflated a row at a
// time, so any source of the same rows gives the same stream.
template <class Row>
void appendPixels(TPdfRaster& out, int rowBytes, Row row)
{
    if (!out.deflated) {
        out.pixels.reserve(qsizetype(rowBytes) * out.height);
        for (int y = 0; y < out.height; ++y)
            out.pixels.append(reinterpret_cast<const char*>(row(y)), rowBytes);
        return;
    }
    z_stream z{};
    if (deflateInit(&z, kRasterDeflateLevel) != Z_OK)
        throw HolterError("TPdfDoc::addXObject : cannot compress the image");
    // A 64 KiB output buffer, emptied into pixels after every deflate call.
    std::array<Bytef, 65536> buffer;
    int status = Z_OK;
    for (int y = 0; y < out.height; ++y) {
        const bool last = y + 1 == out.height;
        z.next_in = const_cast<Bytef*>(row(y));
        z.avail_in = static_cast<uInt>(rowBytes);
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            // Z_FINISH goes only with the last row, so all rows form one continuous deflate
            // stream.
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const auto produced = static_cast<qsizetype>(buffer.size() - z.avail_out);
            if (produced)
                out.pixels.append(reinterpret_cast<const char*>(buffer.data()), produced);
        } while (z.avail_out == 0 || (last && status == Z_OK));
    }
    deflateEnd(&z);
    // Any status other than the stream's end means the compressed bytes are incomplete.
    if (status != Z_STREAM_END)
        throw HolterError("TPdfDoc::addXObject : cannot compress the image");
    // It waits, a few pages of them, to be written: without the growth's
    // spare room.
    out.pixels.squeeze();
}

constexpr QRgb kRgbMask = 0x00FFFFFFu;

// The first pixel from x on whose colour, alpha ignored, is not c; width when
// there is none.
int runEnd(const QRgb* p, int x, int width, QRgb c)
{
#ifdef __SSE2__
    // Four pixels a step: a full-page view is a few million pixels in a few
    // hundred thousand runs.
    const __m128i mask = _mm_set1_epi32(int(kRgbMask));
    const __m128i colour = _mm_set1_epi32(int(c));
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x)), mask);
        // Each equal 32-bit lane sets one bit of the four-bit mask. countr_one counts the equal
        // pixels before the first different one: same = 0b0011 gives x + 2.
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, colour)));
        if (same != 0xF)
            return x + std::countr_one(unsigned(same));
    }
#endif
    // Finishes the last one to three pixels, or the whole row when SSE2 is not available.
    while (x < width && (p[x] & kRgbMask) == c)
        ++x;
    return x;
}

} // namespace

TPdfRaster TPdfRaster::encode(const QImage& source, bool deflated)
{
    if (source.isNull())
        throw HolterError("TPdfDoc::addXObject : empty image");
    const QImage raster = preparedRaster(source);
    TPdfRaster out;
    out.width = raster.width();
    out.height = raster.height();
    out.deflated = deflated;
    // RGB888 rows take three bytes per pixel. Indexed8 rows take one index byte per pixel, with
    // the palette added.
    int rowBytes = raster.width() * 3;
    if (raster.format() == QImage::Format_Indexed8) {
        rowBytes = raster.width();
        appendPalette(out, raster.colorTable());
    }
    // Each scan line is handed on in place, without copying the image.
    appendPixels(out, rowBytes, [&](int y) { return raster.constScanLine(y); });
    return out;
}

TPdfRaster TPdfRaster::encode(const TPdfPackedRaster& image, bool deflated)
{
    if (image.width() <= 0 || image.height() <= 0)
        throw HolterError("TPdfDoc::addXObject : empty image");
    TPdfRaster out;
    out.width = image.width();
    out.height = image.height();
    out.deflated = deflated;
    appendPalette(out, image.colorTable());
    // One row buffer is reused: row(y) unpacks into it before the row is deflated.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(image.width()));
    appendPixels(out, image.width(), [&](int y) {
        image.row(y, line.data());
        return line.data();
    });
    return out;
}

TPdfPackedRaster::TPdfPackedRaster(const QImage& image) : width_(image.width()), height_(image.height())
{
    // RGB32 is packed directly. When it holds more than 256 colours, the partly packed state is
    // discarded before Qt's conversion takes over.
    if (image.format() == QImage::Format_RGB32) {
        if (packRgb(image))
            return;
        // More colours than a palette holds: Qt's quantisation decides.
        colors_.clear();
        starts_.clear();
        plain_.clear();
        bytes_.clear();
        // ThresholdDither with AvoidDither keeps Qt from dithering where it can avoid it.
        packIndexed(image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither));
        return;
    }
    if (image.format() != QImage::Format_Indexed8)
        throw HolterError("TPdfPackedRaster : not an 8-bit palettised or RGB32 image");
    packIndexed(image);
}

void TPdfPackedRaster::appendRow(const std::uint8_t* runs, std::size_t runBytes, const std::uint8_t* pixels)
{
    // Each row's offset into bytes_ is kept as 32 bits.
    starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    // A row is kept as raw pixels when its runs would take as many bytes. A 100-pixel row of 60
    // runs (120 bytes) is stored as its 100 pixel bytes.
    const bool plain = runBytes >= std::size_t(width_);
    plain_.push_back(plain);
    if (plain)
        bytes_.insert(bytes_.end(), pixels, pixels + width_);
    else
        bytes_.insert(bytes_.end(), runs, runs + runBytes);
}

void TPdfPackedRaster::packIndexed(const QImage& indexed)
{
    colors_ = indexed.colorTable();
    starts_.reserve(static_cast<std::size_t>(height_));
    plain_.reserve(static_cast<std::size_t>(height_));
    std::vector<std::uint8_t> runs;
    for (int y = 0; y < height_; ++y) {
        const uchar* p = indexed.constScanLine(y);
        runs.clear();
        // Packing stops once the run bytes reach the width, since the row is then stored plain
        // anyway.
        for (int x = 0; x < width_ && int(runs.size()) < width_;) {
            int n = 1;
            // Runs hold at most 256 pixels, so the length minus one fits in a byte.
            while (n < 256 && x + n < width_ && p[x + n] == p[x])
                ++n;
            // Each run is two bytes: the length minus one, then the palette index.
            runs.push_back(static_cast<std::uint8_t>(n - 1));
            runs.push_back(p[x]);
            x += n;
        }
        appendRow(runs.data(), runs.size(), p);
    }
    bytes_.shrink_to_fit();
}

TPdfPackedRaster::TPdfPackedRaster(int width, int height) : width_(width), height_(height)
{
    // This raster starts with no rows, and appendRows adds them.
    if (width <= 0 || height <= 0)
        throw HolterError("TPdfPackedRaster : empty raster");
}

bool TPdfPackedRaster::packRgb(const QImage& rgb) { return appendRows(rgb); }

bool TPdfPackedRaster::appendRows(const QImage& rgb)
{
    // Indices in order of first appearance, row by row, the alpha byte
    // ignored: what Qt's conversion gives an image of at most 256 colours,
    // without its per-pixel lookup or the 8-bit copy of the whole image.
    if (rgb.format() != QImage::Format_RGB32 || rgb.width() != width_)
        throw HolterError("TPdfPackedRaster : rows of another format or width");
    // Rows beyond the raster's height return false before anything is changed.
    if (int(starts_.size()) + rgb.height() > height_)
        return false;
    starts_.reserve(static_cast<std::size_t>(height_));
    plain_.reserve(static_cast<std::size_t>(height_));
    std::vector<std::uint8_t> runs(2 * std::size_t(width_));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_));
    // The last colour looked up stays in locals while the rows are packed.
    QRgb lastColour = lastColour_;
    int lastIndex = lastIndex_;
    auto indexOf = [&](QRgb c) {
        // Repeating the last colour skips the linear search through table_.
        if (lastIndex >= 0 && c == lastColour)
            return lastIndex;
        int i = 0;
        while (i < used_ && table_[std::size_t(i)] != c)
            ++i;
        if (i == used_) {
            // A new colour with the table full gives -1. appendRows then returns false, keeping
            // the rows already appended in this call but not updating lastColour_ or colors_.
            if (used_ == int(table_.size()))
                return -1;
            table_[std::size_t(used_++)] = c;
        }
        lastColour = c;
        lastIndex = i;
        return i;
    };
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        std::size_t runBytes = 0;
        for (int x = 0; x < width_;) {
            const QRgb c = p[x] & kRgbMask;
            // runEnd also ignores alpha, so a run ends only when the RGB value changes.
            const int end = runEnd(p, x + 1, width_, c);
            const int index = indexOf(c);
            if (index < 0)
                return false;
            // Runs longer than 256 are split: 600 pixels give runs of 256, 256 and 88.
            for (; x < end; x += std::min(end - x, 256)) {
                runs[runBytes++] = static_cast<std::uint8_t>(std::min(end - x, 256) - 1);
                runs[runBytes++] = static_cast<std::uint8_t>(index);
            }
        }
        // Pixels are rebuilt from the runs only for a row that will be stored plain.
        if (runBytes >= std::size_t(width_))
            for (std::size_t r = 0, x = 0; r < runBytes; r += 2) {
                std::fill_n(pixels.begin() + std::ptrdiff_t(x), runs[r] + 1, runs[r + 1]);
                x += runs[r] + 1u;
            }
        appendRow(runs.data(), runBytes, pixels.data());
    }
    lastColour_ = lastColour;
    lastIndex_ = lastIndex;
    colors_.reserve(used_);
    // Only the colours added since the last call are appended, each made opaque.
    for (int i = int(colors_.size()); i < used_; ++i)
        colors_.append(0xFF000000u | table_[std::size_t(i)]);
    if (complete())
        bytes_.shrink_to_fit();
    return true;
}

void TPdfPackedRaster::row(int y, std::uint8_t* out) const
{
    // starts_ gives the row's offset, and plain_ tells whether it holds raw pixels or runs.
    const std::uint8_t* p = bytes_.data() + starts_[std::size_t(y)];
    if (plain_[std::size_t(y)]) {
        std::copy(p, p + width_, out);
        return;
    }
    for (int x = 0; x < width_; p += 2) {
        const int n = p[0] + 1;
        std::fill(out + x, out + x + n, p[1]);
        x += n;
    }
}

void* TPdfDoc::loadRaster(const TPdfRaster& raster)
{
    // The filter entry is written from compressed_ by the deflated flag, so a raster encoded for
    // the other setting is refused.
    if (raster.deflated != compressed_)
        throw HolterError("TPdfDoc::addXObject : image encoded for another compression");
    auto* doc = static_cast<HPDF_Doc>(doc_);
    // The image is built here rather than by libharu's PNG loader: that one
    // needs the raster as a PNG file and deflates the pixels again when the
    // document is written. Only the deflated bytes are kept until then.
    HPDF_Dict image = HPDF_DictStream_New(doc->mmgr, doc->xref);
    check(image ? HPDF_OK : HPDF_FAILD_TO_ALLOC_MEM, "TPdfDoc::addXObject");
    // Marks the dictionary with the XObject subclass that libharu's image calls check for.
    image->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
    // libharu applies no filter of its own: the stored bytes, already deflated or raw, go out
    // unchanged.
    image->filter = HPDF_STREAM_FILTER_NONE;
    HPDF_STATUS rc = HPDF_Dict_AddName(image, "Type", "XObject");
    rc |= HPDF_Dict_AddName(image, "Subtype", "Image");
    rc |= HPDF_Dict_AddNumber(image, "Width", raster.width);
    rc |= HPDF_Dict_AddNumber(image, "Height", raster.height);
    rc |= HPDF_Dict_AddNumber(image, "BitsPerComponent", 8);
    if (!raster.palette.empty()) {
        HPDF_Array space = HPDF_Array_New(doc->mmgr);
        check(space ? HPDF_OK : HPDF_FAILD_TO_ALLOC_MEM, "TPdfDoc::addXObject");
        rc |= HPDF_Dict_Add(image, "ColorSpace", space);
        rc |= HPDF_Array_AddName(space, "Indexed");
        rc |= HPDF_Array_AddName(space, "DeviceRGB");
        // The highest index: a 256-colour palette writes 255.
        rc |= HPDF_Array_AddNumber(space, static_cast<HPDF_INT32>(raster.palette.size() / 3) - 1);
        rc |= HPDF_Array_Add(space, HPDF_Binary_New(doc->mmgr, const_cast<HPDF_BYTE*>(raster.palette.data()),
                                                    static_cast<HPDF_UINT>(raster.palette.size())));
    } else {
        rc |= HPDF_Dict_AddName(image, "ColorSpace", "DeviceRGB");
    }
    // The statuses are OR'ed, so one check covers every add, and any failure leaves a nonzero
    // value.
    check(rc, "TPdfDoc::addXObject");
    // Deflated bytes: the dictionary names the filter itself and libharu
    // copies the stream as it is.
    if (raster.deflated)
        image->write_fn = [](HPDF_Dict, HPDF_Stream out) {
            // libharu calls write_fn while it writes the dictionary, which adds the filter entry.
            return HPDF_Stream_WriteStr(out, "/Filter /FlateDecode\012");
        };
    if (!raster.pixels.isEmpty()) {
        if (!spilled_)
            spilled_ = std::make_unique<SpilledImages>();
        // The memory stream from HPDF_DictStream_New is swapped for one reading the temporary
        // file. If storing fails, the bytes go into the memory stream instead.
        if (HPDF_Stream stored = spilled_->store(doc->mmgr, raster.pixels)) {
            HPDF_Stream_Free(image->stream);
            image->stream = stored;
        } else {
            rc |= HPDF_Stream_Write(image->stream, reinterpret_cast<const HPDF_BYTE*>(raster.pixels.constData()),
                                    static_cast<HPDF_UINT>(raster.pixels.size()));
        }
    }
    check(rc, "TPdfDoc::addXObject");
    return image;
}

void TPdfDoc::addXObject(const std::string& name, const TPdfImage& image)
{
    // A duplicate name throws before any image data is loaded.
    if (images_.count(name))
        throw HolterError("TPdfDoc::addXObject : duplicate image name " + name);
    void* handle = nullptr;
    if (image.kind() == TPdfImage::Kind::Jpeg) {
        const QByteArray& bytes = image.jpegBytes();
        handle = HPDF_LoadJpegImageFromMem(static_cast<HPDF_Doc>(doc_),
                                           reinterpret_cast<const HPDF_BYTE*>(bytes.constData()),
                                           static_cast<HPDF_UINT>(bytes.size()));
        check(handle ? HPDF_OK : HPDF_INVALID_JPEG_DATA, "TPdfDoc::addXObject");
    } else {
        // Bitmaps are encoded with the document's current compression, so they always match what
        // loadRaster expects.
        handle = loadRaster(TPdfRaster::encode(image.image(), compressed_));
    }
    images_.emplace(name, handle);
}

void TPdfDoc::addXObject(const std::string& name, const TPdfRaster& raster)
{
    if (images_.count(name))
        throw HolterError("TPdfDoc::addXObject : duplicate image name " + name);
    images_.emplace(name, loadRaster(raster));
}

namespace {

// What libharu writes while it saves the document, handed on in pieces of a
// megabyte. An error of the sink is kept until libharu has returned: it must
// not pass through the C code.
struct PieceWriter {
    const std::function<void(const char*, std::size_t)>& sink;
    std::vector<char> piece;
    std::exception_ptr failure;

    void flush()
    {
        if (!piece.empty())
            sink(piece.data(), piece.size());
        piece.clear();
    }

    static HPDF_STATUS write(HPDF_Stream stream, const HPDF_BYTE* ptr, HPDF_UINT size) noexcept
    {
        auto& self = *static_cast<PieceWriter*>(stream->attr);
        // After a sink failure, every later write fails at once, so libharu stops saving.
        if (self.failure)
            return HPDF_FILE_IO_ERROR;
        try {
            // A piece that would overflow is sent first. A write of a megabyte or more goes
            // straight to the sink, and smaller ones are gathered.
            if (self.piece.size() + size > self.piece.capacity())
                self.flush();
            if (size >= self.piece.capacity())
                self.sink(reinterpret_cast<const char*>(ptr), size);
            else
                self.piece.insert(self.piece.end(), ptr, ptr + size);
            return HPDF_OK;
        } catch (...) {
            self.failure = std::current_exception();
            // The error goes onto the stream as a file error, which ends HPDF_SaveToStream.
            return HPDF_SetError(stream->error, HPDF_FILE_IO_ERROR, 0);
        }
    }
};

} // namespace

void TPdfDoc::writeDocument(const std::function<void(const char*, std::size_t)>& sink)
{
    auto* doc = static_cast<HPDF_Doc>(doc_);
    PieceWriter writer{sink, {}, {}};
    // write() takes this capacity as the piece size.
    writer.piece.reserve(std::size_t(1) << 20);
    // libharu saves into the document's stream, a memory stream it makes
    // unless one is there: given a writer instead, the file goes out as it is
    // written and is never held whole.
    if (doc->stream)
        HPDF_Stream_Free(doc->stream);
    doc->stream = HPDF_CallbackWriter_New(doc->mmgr, &PieceWriter::write, &writer);
    check(doc->stream ? HPDF_OK : HPDF_FAILD_TO_ALLOC_MEM, "TPdfDoc::saveToStream");
    const HPDF_STATUS rc = HPDF_SaveToStream(doc);
    // The callback stream is freed and detached on success and failure alike, since writer lives
    // only for this call.
    HPDF_Stream_Free(doc->stream);
    doc->stream = nullptr;
    // The sink's own exception is rethrown in place of libharu's file error, after the error
    // recorded for it is cleared.
    if (writer.failure) {
        error_ = {};
        HPDF_ResetError(doc);
        std::rethrow_exception(writer.failure);
    }
    check(rc, "TPdfDoc::saveToStream");
    // The last partial piece is sent only after a successful save.
    writer.flush();
}

QByteArray TPdfDoc::saveToBytes()
{
    QByteArray bytes;
    writeDocument([&](const char* data, std::size_t n) { bytes.append(data, qsizetype(n)); });
    return bytes;
}

void TPdfDoc::saveToStream(QIODevice& out)
{
    writeDocument([&](const char* data, std::size_t n) {
        // errno is cleared so FileError carries this write's error, or 0 when the device set none.
        errno = 0;
        if (out.write(data, qint64(n)) != qint64(n))
            throw FileError("error writing file", errno);
    });
}

void TPdfDoc::saveToFile(const std::filesystem::path& path)
{
    // The document is written into the StdioFile that fsutil::atomicReplace supplies for path.
    fsutil::atomicReplace(path, [this](StdioFile& file) {
        writeDocument([&file](const char* data, std::size_t n) { file.write(data, n); });
    });
}

} // namespace holter::pdf
