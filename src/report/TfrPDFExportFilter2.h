#pragma once
// The report engine's PDF export: every prepared page becomes a PDF page of
// its paper size, each object its background, content and frame, each placed
// memo line a line of text in one of the four sans faces. The document is
// held until finish() writes it; nothing is written if the export fails.
// The graphic objects' rasters, the costly part, are drawn, palettised and
// deflated on worker threads a few pages ahead of the page being written;
// the document itself is built on the calling thread alone, in page order,
// so the file is the same whatever the number of threads.
#include "platform/pdf/TPdfDoc.h"
#include "platform/report/ExportFilter.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace holter::rpt {

class PictureView;
class RichView;
class ShapeView;
class TfrCustomGraphicView;

class RasterPipeline;

class TfrPDFExportFilter2 : public ExportFilter {
public:
    // Points per report unit (72 / 25.4 / 3.6).
    static constexpr double kPointsPerUnit = 0.7874015748031497;
    // Resolution of the graphic objects' rasters.
    static constexpr double kRasterDpi = 300.0;

    // `pagesInFlight`: prepared pages whose rasters are made ahead at once,
    // each on a thread of its own; 0 makes every raster in turn on the
    // calling thread.
    TfrPDFExportFilter2(QIODevice& out, const Report& report, int pagesInFlight = defaultPagesInFlight());
    // The processor count, at most 4. Views are drawn one at a time, a band
    // of rows at a time into one small buffer, while the pages drawn before
    // are deflated; a full page takes two to three times as long to deflate
    // as to draw, so three pages deflating keep up with the drawing. A page
    // waiting holds only its packed rows and its worker's deflate state.
    static int defaultPagesInFlight();
    ~TfrPDFExportFilter2() noexcept override;

    void onBeginDoc() override;
    void onBeginPage() override;
    void onData(int x, int y, View& object) override;
    void onText(int x, int y, const QString& line, MemoView& object) override;
    // Writes the whole document into the output; raises on failure.
    void finish() override;

    static double unitsToPoints(int units) { return units * kPointsPerUnit; }
    // A paper size in tenths of a millimetre as whole points.
    static int paperPoints(int tenthsOfMm);
    // The raster of a graphic object of this size in report units.
    static QSize rasterSize(int width, int height);

    // The document being built (for inspection before finish()).
    pdf::TPdfDoc& document() { return *pdfDoc_; }

private:
    // Each takes the object's left edge, top ordinate, width and height in
    // points.
    void drawView(double left, double top, double w, double h, PictureView& object);
    void drawView(double left, double top, double w, double h, RichView& object);
    void drawView(double left, double top, double w, double h, ShapeView& object);
    void drawView(double left, double top, double w, double h, TfrCustomGraphicView& object);
    void drawFrame(double left, double top, double w, double h, const View& object);
    // The name of the next image of the document: imageXObject1, 2, ...
    std::string nextImageName();

    std::unique_ptr<pdf::TPdfDoc> pdfDoc_;
    std::int32_t imageCount_ = 0;
    std::int32_t pageIndex_ = 0;
    int pagesInFlight_ = 0;
    // Rasters made ahead (after onBeginDoc); those of the current page, in
    // object order, and the next one to use.
    std::unique_ptr<RasterPipeline> pipeline_;
    std::vector<std::optional<pdf::TPdfRaster>> pageRasters_;
    std::size_t nextRaster_ = 0;
};

// The filter's entry in the save dialog's list.
inline const QString kPdfFilterDescription = QStringLiteral("Adobe PDF (*.pdf)");
inline const QString kPdfFilterMask = QStringLiteral("*.pdf");

// Registers the filter with the engine; more calls change nothing.
void registerPdfExportFilter();

} // namespace holter::rpt
