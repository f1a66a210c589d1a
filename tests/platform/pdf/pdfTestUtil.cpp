/*
 * Lets the tests read back a written PDF without a PDF library. streams finds each stream's bytes
 * by scanning for the stream and endstream keywords, and inflates those whose dictionary names
 * FlateDecode. contents keeps only the streams that hold drawing operators. tokens and hasTokens
 * compare operator runs token by token, so spacing does not matter. The remaining helpers find and
 * run programs on the PATH with a sixty-second limit, and render a page to an image through
 * pdftoppm.
 */
#include "pdfTestUtil.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zlib.h>

namespace pdftest {

namespace {

// Inflates zlib-wrapped data in 64 KiB chunks, appending what each call produced; any ending other
// than reaching the stream end, such as corrupt or cut-short input, gives an empty array rather
// than partial output.
QByteArray inflate(const QByteArray& data)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    QByteArray out;
    char buf[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = ::inflate(&z, Z_NO_FLUSH);
        out.append(buf, static_cast<qsizetype>(sizeof buf - z.avail_out));
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

} // namespace

std::vector<QByteArray> streams(const QByteArray& pdf)
{
    std::vector<QByteArray> result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype s = pdf.indexOf("stream", from);
        if (s < 0)
            break;
        // An "endstream" met here is not a stream start, so the scan steps past it.
        if (s >= 3 && pdf.mid(s - 3, 3) == "end") {
            from = s + 6;
            continue;
        }
        qsizetype begin = s + 6;
        // The keyword is followed by CRLF or a single CR or LF, which is not part of the data.
        if (pdf.mid(begin, 2) == "\r\n")
            begin += 2;
        else if (pdf.at(begin) == '\n' || pdf.at(begin) == '\r')
            begin += 1;
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            break;
        // The stream's dictionary is taken as the last "<<" before the keyword, and only that span
        // is searched for the filter name.
        const qsizetype dict = pdf.lastIndexOf("<<", s);
        QByteArray data = pdf.mid(begin, end - begin);
        // End-of-line bytes before endstream are dropped, so data "hello\n" becomes "hello" before
        // inflating.
        while (data.endsWith('\n') || data.endsWith('\r'))
            data.chop(1);
        if (pdf.mid(dict, s - dict).contains("/FlateDecode"))
            data = inflate(data);
        result.push_back(data);
        // Resuming after "endstream", which is nine characters, keeps the word "stream" inside
        // stream data from being taken as a new stream.
        from = end + 9;
    }
    return result;
}

QString contents(const QByteArray& pdf)
{
    QString all;
    for (const QByteArray& s : streams(pdf)) {
        const QString text = QString::fromLatin1(s);
        // A stream counts as page content when any of these text, rectangle, stroke, image or
        // line-width operators appears as a whole token.
        if (hasTokens(text, "BT") || hasTokens(text, "re") || hasTokens(text, "S") || hasTokens(text, "Do") ||
            hasTokens(text, "w"))
            all += text + "\n";
    }
    return all;
}

QStringList tokens(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

bool hasTokens(const QString& haystack, const QString& needle)
{
    const QStringList h = tokens(haystack);
    const QStringList n = tokens(needle);
    if (n.isEmpty())
        return true;
    // Tries every start position in the haystack; "(Hello) Tj" matches the tokens "(Hello)" then
    // "Tj" in sequence, but not "(Hello)Tj".
    for (qsizetype i = 0; i + n.size() <= h.size(); ++i) {
        qsizetype k = 0;
        while (k < n.size() && h[i + k] == n[k])
            ++k;
        if (k == n.size())
            return true;
    }
    return false;
}

bool haveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

int runTool(const QStringList& arguments, QByteArray* output)
{
    QProcess p;
    p.start(arguments.first(), arguments.mid(1));
    if (!p.waitForFinished(60000))
        return -1;
    // Standard output comes first, then standard error, not interleaved.
    if (output)
        *output = p.readAllStandardOutput() + p.readAllStandardError();
    // A timeout or a crash both give -1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QImage renderPage(const std::filesystem::path& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    const QString n = QString::number(page);
    if (runTool({"pdftoppm", "-r", QString::number(dpi), "-f", n, "-l", n, "-png", "-singlefile",
                 QString::fromStdString(pdf.string()), prefix}) != 0)
        return {};
    // With -singlefile, pdftoppm writes the prefix plus ".png"; the image is loaded before the
    // temporary folder is removed on return.
    return QImage(prefix + ".png");
}

} // namespace pdftest
