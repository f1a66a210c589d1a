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
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <future>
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

// The full-size drawing of a view would be the bulk of a page's memory (a
// full-disclosure page about 23 MB, packed a few hundred kB), so large views
// are drawn and packed a band of rows at a time. A page's views are made,
// drawn and packed one at a time on one thread of their own, into one
// buffer kept for the whole export, while more pages are being deflated:
// what views allocate and free stays in that thread's heap for the next page,
// instead of in the heap of every worker that made one.
class DrawingThread {
public:
    DrawingThread() : thread_([this] { serve(); }) {}
    ~DrawingThread()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    DrawingThread(const DrawingThread&) = delete;
    DrawingThread& operator=(const DrawingThread&) = delete;

    // Runs `job` on the drawing thread after the jobs asked before; waits for
    // it and rethrows what it raised.
    void run(const std::function<void()>& job)
    {
        std::packaged_task<void()> task(job);
        std::future<void> done = task.get_future();
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(&task);
        }
        changed_.notify_all();
        done.get();
    }

    // The buffer as a white RGB32 image of `size`, valid until the next
    // call; for the job being run.
    QImage canvas(QSize size)
    {
        QImage image = buffer(size);
        image.fill(Qt::white);
        return image;
    }

    // The packed raster of a graphic object, drawn in bands of about
    // kBandBytes: a full-disclosure page's whole drawing would be 23 MB.
    // A drawing of more colours than a palette holds is drawn whole, as
    // its palette comes from all of it.
    pdf::TPdfPackedRaster pack(TfrCustomGraphicView& graphic, QSize size)
    {
        const int bandRows = std::clamp(int(kBandBytes / (std::size_t(size.width()) * 4)), 1, size.height());
        QImage band = buffer(QSize(size.width(), bandRows));
        pdf::TPdfPackedRaster packed(size.width(), size.height());
        bool fits = true;
        graphic.drawInBands(size, bandRows, band, [&](const QImage& rows, int) {
            fits = fits && packed.appendRows(rows);
        });
        if (fits && packed.complete())
            return packed;
        QImage bitmap = canvas(size);
        graphic.drawToBitmap(bitmap);
        return pdf::TPdfPackedRaster(bitmap);
    }

private:
    static constexpr std::size_t kBandBytes = std::size_t(2) << 20;

    // The buffer as an RGB32 image of `size` (contents undefined).
    QImage buffer(QSize size)
    {
        const std::size_t bytes = std::size_t(size.width()) * 4 * std::size_t(size.height());
        if (bufferBytes_ < bytes) {
            // The old drawing goes first: both at once would be the
            // export's peak.
            buffer_.reset();
            buffer_ = std::make_unique_for_overwrite<uchar[]>(bytes);
            bufferBytes_ = bytes;
        }
        return QImage(buffer_.get(), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
    }

    void serve()
    {
        for (;;) {
            std::packaged_task<void()>* task = nullptr;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty())
                    return;
                task = jobs_.front();
                jobs_.pop_front();
            }
            (*task)();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::packaged_task<void()>*> jobs_;
    bool stopping_ = false;
    std::unique_ptr<uchar[]> buffer_;
    std::size_t bufferBytes_ = 0;
    std::thread thread_; // last: started once the rest is built
};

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

// The rasters of one prepared page's graphic objects, in object order, as
// graphicRaster makes them. The views are made, drawn, palettised and packed
// in one pass on the drawing thread; the caller deflates. A page waiting to
// be deflated holds packed rows, not 8-bit rasters (6 MB a full page).
std::vector<std::optional<pdf::TPdfRaster>> pageRasters(const PreparedPage& page, DrawingThread& drawing)
{
    std::vector<std::optional<pdf::TPdfPackedRaster>> packed;
    drawing.run([&] {
        for (int i = 0; i < page.objectCount(); ++i) {
            const std::unique_ptr<View> view = page.createView(i);
            auto* graphic = dynamic_cast<TfrCustomGraphicView*>(view.get());
            if (!graphic)
                continue;
            const QSize size = TfrPDFExportFilter2::rasterSize(graphic->dx, graphic->dy);
            if (size.isEmpty()) {
                packed.emplace_back();
                continue;
            }
            packed.push_back(drawing.pack(*graphic, size));
        }
    });
    std::vector<std::optional<pdf::TPdfRaster>> out;
    for (std::optional<pdf::TPdfPackedRaster>& raster : packed) {
        if (raster)
            out.push_back(pdf::TPdfRaster::encode(*raster, true));
        else
            out.emplace_back();
        raster.reset();
    }
    return out;
}

} // namespace

// Pages handed out in order; at most `inFlight` pages are being made or wait
// to be taken at any time.
class RasterPipeline {
public:
    RasterPipeline(const Report& report, int inFlight)
        : report_(report), inFlight_(inFlight)
    {
        while (launched_ < report_.preparedPageCount() && launched_ < inFlight_)
            launch();
    }
    // Joins the pages still being made (the futures' destructors wait).
    ~RasterPipeline() = default;
    RasterPipeline(const RasterPipeline&) = delete;
    RasterPipeline& operator=(const RasterPipeline&) = delete;

    // The rasters of the next page; rethrows what making them raised.
    std::vector<std::optional<pdf::TPdfRaster>> take()
    {
        if (pending_.empty())
            return {};
        std::future<std::vector<std::optional<pdf::TPdfRaster>>> next = std::move(pending_.front());
        pending_.pop_front();
        // Waited for first, so no more than inFlight pages are being made.
        std::vector<std::optional<pdf::TPdfRaster>> rasters = next.get();
        if (launched_ < report_.preparedPageCount())
            launch();
        return rasters;
    }

private:
    void launch()
    {
        const PreparedPage& page = report_.preparedPage(launched_++);
        pending_.push_back(std::async(std::launch::async, [this, &page] { return pageRasters(page, drawing_); }));
    }

    const Report& report_;
    const int inFlight_;
    DrawingThread drawing_; // outlives the pages being made
    int launched_ = 0;
    std::deque<std::future<std::vector<std::optional<pdf::TPdfRaster>>>> pending_;
};

int TfrPDFExportFilter2::defaultPagesInFlight()
{
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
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
