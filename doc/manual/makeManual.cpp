// holter-manual: prints one text of the user manual (Markdown) into a PDF,
// and readies a gallery picture for the manual.
//
//   holter-manual pdf SOURCE.md OUT.pdf
//       The pictures the text names are read relative to the text's folder;
//       one that is missing or unreadable fails the run (exit 1), so the
//       manual never ships with a hole.
//   holter-manual picture IN.png OUT.png
//       The picture with at most 256 colours: a window keeps its pixels and
//       its sharpness at a fraction of the size.
//
// Needs a GUI platform for its fonts; the build runs it with
// QT_QPA_PLATFORM=offscreen.
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kResolution = 300;  // dots per inch of the PDF's page space
constexpr qreal kCssDpi = 96.0;    // the unit of the document's lengths
constexpr qreal kFooterMm = 8.0;   // below the text: title and page number

int fail(const QString& text)
{
    std::fprintf(stderr, "holter-manual: %s\n", qPrintable(text));
    return 1;
}

QString readText(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? QString::fromUtf8(file.readAll()) : QString();
}

// Every picture loaded into the document and fitted to the text's width
// and to `maxHeight`; the names of those that could not be read.
QStringList placePictures(QTextDocument& doc, const QString& folder, qreal maxWidth, qreal maxHeight)
{
    QStringList missing;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QString name = image.name();
            const QImage picture(QFileInfo(QDir(folder), name).filePath());
            if (picture.isNull()) {
                missing << name;
                continue;
            }
            doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
            const qreal scale = std::min({1.0, maxWidth / picture.width(), maxHeight / picture.height()});
            image.setWidth(picture.width() * scale);
            image.setHeight(picture.height() * scale);
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
            QTextBlockFormat centred = block.blockFormat();
            centred.setAlignment(Qt::AlignHCenter);
            cursor.setBlockFormat(centred);
        }
    }
    return missing;
}

// Code blocks wrap instead of running off the page.
void shapeBlocks(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        bool changed = false;
        if (format.nonBreakableLines()) {
            format.setNonBreakableLines(false);
            changed = true;
        }
        if (changed) {
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
    }
}

// Where the pages break, on the laid-out document: the first chapter starts
// on a page of its own (the first holds the title and the contents); a
// later chapter starts a new page only where less than a third of the page
// is left, so no page is left with a few lines of a chapter's end; a
// heading never stays alone at the foot of a page.
void breakPages(QTextDocument& doc, qreal pageHeight)
{
    QAbstractTextDocumentLayout& layout = *doc.documentLayout();
    bool firstChapter = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 2)
            continue;
        doc.pageCount();
        const qreal top = layout.blockBoundingRect(block).top();
        const qreal used = top - std::floor(top / pageHeight) * pageHeight;
        bool breakBefore = level == 2 && (firstChapter || used > pageHeight * 2 / 3);
        firstChapter = firstChapter && level != 2;
        // The heading's page against the page where the text under it (and
        // under the headings right after it) begins.
        QTextBlock text = block.next();
        while (text.isValid() && text.blockFormat().headingLevel() > 0)
            text = text.next();
        if (!breakBefore && text.isValid()) {
            // Its first line: a picture that did not fit was moved on.
            layout.blockBoundingRect(text);
            const QTextLayout* lines = text.layout();
            const qreal next = lines->lineCount() > 0 ? lines->position().y() + lines->lineAt(0).y()
                                                      : layout.blockBoundingRect(text).top();
            breakBefore = std::floor(next / pageHeight) > std::floor(top / pageHeight) && used > 0;
        }
        if (breakBefore) {
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
        }
    }
    doc.pageCount();
}

// Tables of the text with thin rules and some air in the cells.
void shapeTables(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            format.setBorder(1);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(QColor(120, 120, 120));
            format.setCellPadding(3);
            format.setCellSpacing(0);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            table->setFormat(format);
        }
        shapeTables(child);
    }
}

// The paragraph "[[contents]]" becomes the list of chapters with their
// pages, taken from the laid-out document so it cannot drift from the text.
std::vector<QTextBlock> chapterBlocks(const QTextDocument& doc)
{
    std::vector<QTextBlock> chapters;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() == 2)
            chapters.push_back(block);
    return chapters;
}

void fillContents(QTextDocument& doc, qreal pageHeight)
{
    QTextBlock marker;
    for (QTextBlock block = doc.begin(); block.isValid() && !marker.isValid(); block = block.next())
        if (block.text().trimmed() == QLatin1String("[[contents]]"))
            marker = block;
    QStringList titles;
    for (const QTextBlock& block : chapterBlocks(doc))
        titles << block.text();
    if (!marker.isValid() || titles.isEmpty())
        return;
    QTextCursor cursor(marker);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTextTableFormat format;
    format.setBorder(0);
    format.setCellPadding(2);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 90),
                                      QTextLength(QTextLength::PercentageLength, 10)});
    QTextTable* table = cursor.insertTable(int(titles.size()), 2, format);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    for (int i = 0; i < int(titles.size()); ++i) {
        table->cellAt(i, 0).firstCursorPosition().insertText(titles[i]);
        QTextCursor page = table->cellAt(i, 1).firstCursorPosition();
        page.setBlockFormat(right);
        page.insertText(QStringLiteral("00"));
    }
    // Laid out whole before the pages are read; the numbers take the room
    // of the placeholders, so they do not move the chapters.
    doc.markContentsDirty(0, doc.characterCount());
    doc.pageCount();
    const std::vector<QTextBlock> chapters = chapterBlocks(doc);
    for (int i = 0; i < int(chapters.size()) && i < int(titles.size()); ++i) {
        const QRectF where = doc.documentLayout()->blockBoundingRect(chapters[i]);
        QTextCursor page = table->cellAt(i, 1).firstCursorPosition();
        page.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        page.insertText(QString::number(int(where.top() / pageHeight) + 1));
    }
}

int printPdf(const QString& source, const QString& out)
{
    bool ok = false;
    const QString text = readText(source, &ok);
    if (!ok)
        return fail(QStringLiteral("cannot read %1").arg(source));

    QPdfWriter pdf(out);
    pdf.setResolution(kResolution);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 20, 18),
                                  QPageLayout::Millimeter));
    pdf.setCreator(QStringLiteral("holter-manual"));

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&pdf);
    QFont font(QStringLiteral("DejaVu Sans"), 10);
    // No ligatures: a search for "fi" in a viewer finds the words.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    doc.setDefaultFont(font);
    doc.setDefaultStyleSheet(QString());
    // No HTML: a message such as "press <Cancel>" stays text instead of
    // swallowing what follows as an unknown tag.
    doc.setMarkdown(text, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                          QTextDocument::MarkdownNoHTML));

    const QRectF body = pdf.pageLayout().paintRectPixels(kResolution);
    const qreal footer = kFooterMm / 25.4 * kResolution;
    const QSizeF page(body.width(), body.height() - footer);
    const qreal toCss = kCssDpi / kResolution;
    const QStringList missing =
        placePictures(doc, QFileInfo(source).absolutePath(), page.width() * toCss - 12, page.height() * toCss * 0.55);
    if (!missing.isEmpty())
        return fail(QStringLiteral("%1 names pictures that are missing or unreadable: %2")
                        .arg(source, missing.join(QStringLiteral(", "))));
    shapeBlocks(doc);
    shapeTables(doc.rootFrame());
    doc.setPageSize(page);
    breakPages(doc, page.height());
    fillContents(doc, page.height());
    // The edits above leave parts laid out for the old text.
    doc.markContentsDirty(0, doc.characterCount());

    // The first heading is the title: the PDF's and each page's foot.
    const QString title = doc.begin().text();
    pdf.setTitle(title);

    QPainter painter;
    if (!painter.begin(&pdf))
        return fail(QStringLiteral("cannot write %1").arg(out));
    QFont small = font;
    small.setPointSizeF(8);
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            pdf.newPage();
        painter.save();
        painter.translate(0, -i * page.height());
        doc.drawContents(&painter, QRectF(QPointF(0, i * page.height()), page));
        painter.restore();
        painter.setFont(small);
        painter.setPen(QColor(90, 90, 90));
        const QRectF foot(0, page.height(), page.width(), footer);
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, title);
        painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom, QString::number(i + 1));
    }
    if (!painter.end())
        return fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}

int readyPicture(const QString& in, const QString& out)
{
    const QImage picture(in);
    if (picture.isNull())
        return fail(QStringLiteral("cannot read %1").arg(in));
    const QImage indexed =
        picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither | Qt::ColorOnly);
    if (!indexed.save(out, "PNG", 0))
        return fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("pdf"))
        return printPdf(args[2], args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("picture"))
        return readyPicture(args[2], args[3]);
    std::fprintf(stderr, "usage: holter-manual pdf SOURCE.md OUT.pdf\n"
                         "       holter-manual picture IN.png OUT.png\n");
    return 2;
}
