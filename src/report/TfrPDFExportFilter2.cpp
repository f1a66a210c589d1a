#include "report/TfrPDFExportFilter2.h"

#include "platform/pdf/TPdfDoc.h"
#include "platform/pdf/TRTF2PDF.h"
#include "platform/report/MemoView.h"
#include "platform/report/PictureView.h"
#include "platform/report/Report.h"
#include "platform/report/RichView.h"
#include "platform/report/ShapeView.h"
#include "report/views/TfrCustomGraphicView.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <thread>
#include <vector>

namespace holter::rpt {

namespace {

constexpr char kCreator[] = "Mirovanta Holter 3";
constexpr double kPointsPerMm = 2.8346456692913385826; // 72 / 25.4
constexpr double kMmPerUnit = 0.27777777777777777778;  // 1 / 3.6

// Dash patterns by frame style; null leaves the pattern in effect.
const std::vector<std::uint8_t>* dashOf(int style)
{
    static const std::array<std::vector<std::uint8_t>, 5> patterns{{
        {0},                // solid
        {16, 8},            // dash
        {3},                // dot
        {8, 7, 2, 7},       // dash dot
        {8, 4, 2, 4, 2, 4}, // dash dot dot
    }};
    switch (style) {
    case 0:
    case 6:
        return &patterns[0];
    case 1:
    case 2:
    case 3:
    case 4:
        return &patterns[std::size_t(style)];
    default:
        return nullptr;
    }
}

// Four faces only: the family is not used, underline has no face.
const char* faceOf(const MemoFont& font)
{
    if (font.bold && font.italic)
        return "Arial-BoldItalic";
    if (font.bold)
        return "Arial-Bold";
    if (font.italic)
        return "Arial-Italic";
    return "Arial";
}

// Memory the run and analyses freed but malloc's heaps still hold, given
// back to the system.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The 300-dpi raster of a graphic object as the document embeds it; none for
// an object without area.
std::optional<pdf::TPdfRaster> graphicRaster(TfrCustomGraphicView& object, bool deflated)
{
    const QSize size = TfrPDFExportFilter2::rasterSize(object.dx, object.dy);
    if (size.isEmpty())
        return std::nullopt;
    QImage bitmap(size, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    object.drawToBitmap(bitmap);
    // Views draw in few solid colours, which fit the palette exactly.
    return pdf::TPdfRaster::encode(
        bitmap.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither), deflated);
}

// What one worker keeps from page to page: the buffer its views are drawn
// into, a band of rows at a time (a full-disclosure page's whole drawing
// would be 23 MB).
class BandBuffer {
public:
    // The raster graphicRaster makes, drawn a band at a time and deflated as
    // the bands come. A drawing of more colours than a palette holds is drawn
    // again whole, as its palette comes from all of it.
    std::optional<pdf::TPdfRaster> raster(TfrCustomGraphicView& graphic)
    {
        const QSize size = TfrPDFExportFilter2::rasterSize(graphic.dx, graphic.dy);
        if (size.isEmpty())
            return std::nullopt;
        const int bandRows = std::clamp(int(kBandBytes / (std::size_t(size.width()) * 4)), 1, size.height());
        QImage band = buffer(QSize(size.width(), bandRows));
        pdf::TPdfBandedRaster banded(size.width(), size.height());
        bool fits = true;
        graphic.drawInBands(size, bandRows, band, [&](const QImage& rows, int) {
            fits = fits && banded.appendRows(rows);
        });
        if (fits && banded.complete())
            return banded.take();
        return graphicRaster(graphic, true);
    }

private:
    // A band of a full page is about 14 rows: every worker holds one.
    static constexpr std::size_t kBandBytes = std::size_t(128) << 10;

    // The buffer as an RGB32 image of `size` (contents undefined).
    QImage buffer(QSize size)
    {
        const std::size_t bytes = std::size_t(size.width()) * 4 * std::size_t(size.height());
        if (bufferBytes_ < bytes) {
            buffer_.reset();
            buffer_ = std::make_unique_for_overwrite<uchar[]>(bytes);
            bufferBytes_ = bytes;
        }
        return QImage(buffer_.get(), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
    }

    std::unique_ptr<uchar[]> buffer_;
    std::size_t bufferBytes_ = 0;
};

using PageRasters = std::vector<std::optional<pdf::TPdfRaster>>;

// The rasters of one prepared page's graphic objects, in object order, as
// graphicRaster makes them.
PageRasters pageRasters(const PreparedPage& page, BandBuffer& buffer)
{
    PageRasters out;
    for (int i = 0; i < page.objectCount(); ++i) {
        const std::unique_ptr<View> view = page.createView(i);
        if (auto* graphic = dynamic_cast<TfrCustomGraphicView*>(view.get()))
            out.push_back(buffer.raster(*graphic));
    }
    return out;
}

} // namespace

// A fixed set of workers, each drawing and deflating whole pages, the next
// page not yet started going to the first worker free; pages are handed out
// in order. A worker starts no page more than two past the workers ahead of
// the page taken last: pages finished early wait as deflated bytes, a few.
class RasterPipeline {
public:
    RasterPipeline(const Report& report, int workers)
        : report_(report), window_(workers + 2), done_(std::size_t(report.preparedPageCount()))
    {
        threads_.reserve(std::size_t(workers));
        try {
            for (int i = 0; i < workers; ++i)
                threads_.emplace_back([this] { work(); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~RasterPipeline() { stop(); }
    RasterPipeline(const RasterPipeline&) = delete;
    RasterPipeline& operator=(const RasterPipeline&) = delete;

    // The rasters of the next page; rethrows what making them raised.
    PageRasters take()
    {
        std::unique_lock lock(mutex_);
        if (taken_ >= int(done_.size()))
            return {};
        Slot& slot = done_[std::size_t(taken_)];
        changed_.wait(lock, [&] { return slot.ready; });
        ++taken_;
        Slot page = std::move(slot);
        slot = {};
        lock.unlock();
        changed_.notify_all();
        if (page.failure)
            std::rethrow_exception(page.failure);
        return std::move(page.rasters);
    }

private:
    struct Slot {
        bool ready = false;
        PageRasters rasters;
        std::exception_ptr failure;
    };

    // Workers finish the page they are on and end.
    void stop() noexcept
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    void work()
    {
        BandBuffer buffer;
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] {
                return stopping_ || next_ >= int(done_.size()) || next_ < taken_ + window_;
            });
            if (stopping_ || next_ >= int(done_.size()))
                return;
            const int index = next_++;
            lock.unlock();
            Slot page;
            try {
                page.rasters = pageRasters(report_.preparedPage(index), buffer);
            } catch (...) {
                page.failure = std::current_exception();
            }
            page.ready = true;
            lock.lock();
            done_[std::size_t(index)] = std::move(page);
            changed_.notify_all();
        }
    }

    const Report& report_;
    const int window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> done_; // by page
    int next_ = 0;           // the next page to start
    int taken_ = 0;          // pages handed out
    bool stopping_ = false;
    std::vector<std::thread> threads_; // last: started once the rest is built
};

int TfrPDFExportFilter2::defaultPagesInFlight()
{
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 6);
}

TfrPDFExportFilter2::TfrPDFExportFilter2(QIODevice& out, const Report& report, int pagesInFlight)
    : ExportFilter(out, report), pdfDoc_(std::make_unique<pdf::TPdfDoc>()), pagesInFlight_(pagesInFlight)
{
    pdfDoc_->newDoc();
    pdfDoc_->setTitle(report.title());
    pdfDoc_->setAuthor(QString());
    pdfDoc_->setCreator(QString::fromLatin1(kCreator));
    pdfDoc_->setCompression(true);
}

TfrPDFExportFilter2::~TfrPDFExportFilter2() noexcept = default;

int TfrPDFExportFilter2::paperPoints(int tenthsOfMm)
{
    return static_cast<int>(tenthsOfMm * 0.1 * kPointsPerMm);
}

QSize TfrPDFExportFilter2::rasterSize(int width, int height)
{
    const double pixelsPerUnit = kRasterDpi / 25.4 * kMmPerUnit;
    return {static_cast<int>(pixelsPerUnit * width), static_cast<int>(pixelsPerUnit * height)};
}

void TfrPDFExportFilter2::onBeginDoc()
{
    // The drawings and deflating reuse none of it.
    releaseFreedMemory();
    if (pagesInFlight_ > 0 && !pipeline_)
        pipeline_ = std::make_unique<RasterPipeline>(report(), pagesInFlight_);
}

void TfrPDFExportFilter2::onBeginPage()
{
    if (pipeline_) {
        pageRasters_ = pipeline_->take();
        nextRaster_ = 0;
    }
    pdf::TPdfCanvas& canvas = pdfDoc_->addPage();
    const PreparedPage& page = report().preparedPage(pageIndex_);
    canvas.setPageWidth(paperPoints(page.paperWidth));
    canvas.setPageHeight(paperPoints(page.paperHeight));
    ++pageIndex_;
}

void TfrPDFExportFilter2::onData(int x, int y, View& object)
{
    pdf::TPdfCanvas& canvas = pdfDoc_->canvas();
    const double left = unitsToPoints(x);
    const double top = canvas.pageHeight() - unitsToPoints(y);
    const double w = unitsToPoints(object.dx);
    const double h = unitsToPoints(object.dy);

    if (object.fillColor != clNone) {
        canvas.setRGBFillColor(object.fillColor);
        canvas.rectangle(left, top - h, w, h);
        canvas.fill();
    }

    if (auto* picture = dynamic_cast<PictureView*>(&object))
        drawView(left, top, w, h, *picture);
    else if (auto* rich = dynamic_cast<RichView*>(&object))
        drawView(left, top, w, h, *rich);
    else if (auto* shape = dynamic_cast<ShapeView*>(&object))
        drawView(left, top, w, h, *shape);
    else if (auto* graphic = dynamic_cast<TfrCustomGraphicView*>(&object))
        drawView(left, top, w, h, *graphic);

    drawFrame(left, top, w, h, object);
}

void TfrPDFExportFilter2::drawFrame(double left, double top, double w, double h, const View& object)
{
    if (object.frameTyp == 0)
        return;
    pdf::TPdfCanvas& canvas = pdfDoc_->canvas();
    canvas.setLineWidth(std::trunc(double(object.frameWidth)) * kPointsPerUnit);
    canvas.setRGBStrokeColor(object.frameColor);
    if (const auto* dash = dashOf(object.frameStyle))
        canvas.setDash(*dash, 0);
    auto edge = [&](double x0, double y0, double x1, double y1) {
        canvas.moveTo(x0, y0);
        canvas.lineTo(x1, y1);
        canvas.stroke();
    };
    if (object.frameTyp & 1)
        edge(left + w, top, left + w, top - h);
    if (object.frameTyp & 4)
        edge(left, top, left, top - h);
    if (object.frameTyp & 8)
        edge(left, top, left + w, top);
    if (object.frameTyp & 2)
        edge(left, top - h, left + w, top - h);
}

void TfrPDFExportFilter2::onText(int x, int y, const QString& line, MemoView& object)
{
    pdf::TPdfCanvas& canvas = pdfDoc_->canvas();
    const double left = unitsToPoints(x);
    const double top = canvas.pageHeight() - unitsToPoints(y);
    canvas.setFont(faceOf(object.font), object.font.size);
    canvas.setRGBFillColor(object.font.color);
    const double s = canvas.fontSize();
    if (object.adjust & MemoView::kRotated) {
        canvas.gSave();
        canvas.concat(0, 1, -1, 0, left + s, top);
        canvas.beginText();
        canvas.showText(line);
        canvas.endText();
        canvas.gRestore();
    } else {
        canvas.textOut(left, top - s, line);
    }
}

std::string TfrPDFExportFilter2::nextImageName()
{
    return "imageXObject" + std::to_string(++imageCount_);
}

void TfrPDFExportFilter2::drawView(double left, double top, double w, double h, PictureView& object)
{
    pdf::TPdfImage image;
    switch (object.kind()) {
    case PictureView::Kind::Bitmap:
        image = pdf::TPdfImage::bitmap(object.image());
        break;
    case PictureView::Kind::Jpeg:
        image = pdf::TPdfImage::jpeg(object.bytes());
        break;
    case PictureView::Kind::None:
        return;
    }
    const std::string name = nextImageName();
    pdfDoc_->addXObject(name, image);

    pdf::TPdfCanvas& canvas = pdfDoc_->canvas();
    const double pw = object.image().width() * kPointsPerUnit;
    const double ph = object.image().height() * kPointsPerUnit;
    if (!(object.flags & PictureView::kStretch)) {
        canvas.drawXObject(left, top - ph, pw, ph, name);
    } else if (!(object.flags & PictureView::kKeepAspect)) {
        canvas.drawXObject(left, top - h, w, h, name);
    } else {
        const double ratio = std::min(w / pw, h / ph);
        const double pw2 = std::trunc(pw * ratio);
        const double ph2 = std::trunc(ph * ratio);
        canvas.drawXObject(left, top - ph2, pw2, ph2, name);
    }
}

void TfrPDFExportFilter2::drawView(double left, double top, double, double, RichView& object)
{
    // The model's text is UTF-8; \'hh escapes give cp1252 characters. The box
    // is measured as the preview measures it, so the lines are the same.
    pdf::TRTF2PDF rich(object.rtf.toUtf8().toStdString(), *pdfDoc_, left, top, RichView::pointsOf(object.dx),
                       RichView::pointsOf(object.dy));
    rich.setLineWindow(object.firstLine);
    rich.execute();
}

void TfrPDFExportFilter2::drawView(double, double, double, double, ShapeView&)
{
    // A shape keeps only its background and frame.
}

void TfrPDFExportFilter2::drawView(double left, double top, double w, double h, TfrCustomGraphicView& object)
{
    // The raster made ahead for this object, or made now when there is none
    // (the filter driven object by object, without the engine's pages).
    std::optional<pdf::TPdfRaster> raster;
    if (pipeline_ && nextRaster_ < pageRasters_.size())
        raster = std::move(pageRasters_[nextRaster_++]);
    else
        raster = graphicRaster(object, true);
    // An object without area has no raster to embed.
    if (!raster)
        return;
    const std::string name = nextImageName();
    pdfDoc_->addXObject(name, *raster);
    raster.reset();
    pdfDoc_->canvas().drawXObject(left, top - h, w, h, name);
}

void TfrPDFExportFilter2::finish()
{
    // The drawing buffers go before the document is written out.
    pipeline_.reset();
    pageRasters_.clear();
    pdfDoc_->saveToStream(out());
}

void registerPdfExportFilter()
{
    registerExportFilter(kPdfFilterDescription, kPdfFilterMask, [](QIODevice& out, const Report& report) {
        return std::make_unique<TfrPDFExportFilter2>(out, report);
    });
}

} // namespace holter::rpt
