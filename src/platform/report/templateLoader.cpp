// The template format: UTF-8 XML.
//   <report title="...">
//     <page width="2100" height="2970" margins="36 36 36 36">   tenths of mm; margins in units
//       <band name="" kind="reportTitle|pageHeader|pageFooter|masterData|detailData"
//             dataSet="" y="" height="" visible="1" printIfDetailEmpty="0"/>
//       <memo|line|shape|picture|rich|addin band="" name="" x="" y="" dx="" dy=""
//             visible="1" frame="mask" frameWidth="1" frameColor="0" frameStyle="0"
//             fill="none|0xBBGGRR" flags="0" .../>
//   memo: adjust, wordWrap, expand; <font family size bold italic underline color/>; <l>line</l>...
//   shape: shape="rectangle|ellipse"; picture: base64 of the image file; rich: the RTF text,
//   expand; addin: class="registered name".
#include "platform/report/Band.h"
#include "platform/report/LineView.h"
#include "platform/report/MemoView.h"
#include "platform/report/PictureView.h"
#include "platform/report/Report.h"
#include "platform/report/RichView.h"
#include "platform/report/ShapeView.h"
#include "platform/report/objectRegistry.h"
#include "platform/report/reportErrors.h"

#include <QIODevice>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace holter::rpt {

namespace {

// Turns the elements of one page into Band and View objects. Each attribute reader either returns
// a checked value or throws through fail, which names the element and its line.
class TemplateParser {
public:
    // Holds a reference, so the bytes must outlive the parser; they are used only to turn node
    // offsets into line numbers.
    explicit TemplateParser(const QByteArray& bytes) : bytes_(bytes) {}

    [[noreturn]] void fail(const pugi::xml_node& node, const std::string& what) const
    {
        std::string where = "<" + std::string(node.name());
        if (const auto n = node.attribute("name"))
            where += " name=\"" + std::string(n.value()) + "\"";
        where += ">";
        throw ReportError("report template: " + where + " at line " + std::to_string(lineOf(node)) + ": " + what);
    }

    int lineOf(const pugi::xml_node& node) const
    {
        const auto offset = node.offset_debug();
        if (offset < 0)
            return 0;
        return 1 + int(std::count(bytes_.constData(), bytes_.constData() + std::min<qsizetype>(offset, bytes_.size()), '\n'));
    }

    // A missing attribute gives the fallback unless it is required. A present one must be entirely
    // a decimal number, or hex after a 0x prefix: "0x1F" gives 31, while "12abc" fails.
    long long integer(const pugi::xml_node& node, const char* attr, long long fallback, bool required = false) const
    {
        const auto a = node.attribute(attr);
        if (!a) {
            if (required)
                fail(node, std::string("attribute ") + attr + " is missing");
            return fallback;
        }
        const char* s = a.value();
        const char* end = s + std::strlen(s);
        int base = 10;
        // The prefix counts only when a digit follows it. "0x" alone is parsed as decimal, stops
        // at the x and fails.
        if (end - s > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            s += 2;
            base = 16;
        }
        long long v = 0;
        const auto r = std::from_chars(s, end, v, base);
        // The s == end test rejects an empty value, and ptr != end rejects trailing characters.
        if (r.ec != std::errc() || r.ptr != end || s == end)
            fail(node, std::string("attribute ") + attr + " is not a whole number: \"" + a.value() + "\"");
        return v;
    }

    // Limits values to plus or minus one million, so the narrowing to int below cannot overflow; a
    // fallback passes through the same check.
    int intAttr(const pugi::xml_node& node, const char* attr, int fallback, bool required = false) const
    {
        const long long v = integer(node, attr, fallback, required);
        if (v < -1000000 || v > 1000000)
            fail(node, std::string("attribute ") + attr + " is out of range");
        return int(v);
    }

    // Only "1", "true", "0" and "false" are accepted; "yes" or "TRUE" fails.
    bool boolAttr(const pugi::xml_node& node, const char* attr, bool fallback) const
    {
        const auto a = node.attribute(attr);
        if (!a)
            return fallback;
        const std::string v = a.value();
        if (v == "1" || v == "true")
            return true;
        if (v == "0" || v == "false")
            return false;
        fail(node, std::string("attribute ") + attr + " is not 0 or 1: \"" + v + "\"");
    }

    // Negative values and trailing text are rejected; here it is used only for frame widths.
    float floatAttr(const pugi::xml_node& node, const char* attr, float fallback) const
    {
        const auto a = node.attribute(attr);
        if (!a)
            return fallback;
        const char* s = a.value();
        const char* end = s + std::strlen(s);
        float v = 0;
        const auto r = std::from_chars(s, end, v);
        if (r.ec != std::errc() || r.ptr != end || s == end || v < 0)
            fail(node, std::string("attribute ") + attr + " is not a number: \"" + a.value() + "\"");
        return v;
    }

    // The word none maps to clNone. Anything else is read as an integer (decimal or 0x hex) that
    // must fit 32 bits, so fill="0x0000FF" gives 255.
    std::uint32_t colorAttr(const pugi::xml_node& node, const char* attr, std::uint32_t fallback) const
    {
        const auto a = node.attribute(attr);
        if (!a)
            return fallback;
        if (std::strcmp(a.value(), "none") == 0)
            return clNone;
        const long long v = integer(node, attr, 0);
        if (v < 0 || v > 0xFFFFFFFFLL)
            fail(node, std::string("attribute ") + attr + " is not a colour");
        return std::uint32_t(v);
    }

    static QString text(const char* s) { return QString::fromUtf8(s); }

    // The kind must be one of the five names exactly. The height is required and may not be
    // negative, while y defaults to 0. A missing name or dataSet becomes an empty string.
    std::unique_ptr<Band> band(const pugi::xml_node& node) const
    {
        static const std::pair<const char*, Band::Kind> kinds[] = {
            {"reportTitle", Band::Kind::ReportTitle}, {"pageHeader", Band::Kind::PageHeader},
            {"pageFooter", Band::Kind::PageFooter},   {"masterData", Band::Kind::MasterData},
            {"detailData", Band::Kind::DetailData},
        };
        const std::string kind = node.attribute("kind").value();
        auto b = std::make_unique<Band>();
        bool known = false;
        for (const auto& [n, k] : kinds)
            if (kind == n) {
                b->kind = k;
                known = true;
            }
        if (!known)
            fail(node, "unknown band kind \"" + kind + "\"");
        b->name = text(node.attribute("name").value());
        b->dataSet = text(node.attribute("dataSet").value());
        b->y = intAttr(node, "y", 0);
        b->dy = intAttr(node, "height", 0, true);
        if (b->dy < 0)
            fail(node, "negative height");
        b->visible = boolAttr(node, "visible", true);
        b->printIfDetailEmpty = boolAttr(node, "printIfDetailEmpty", false);
        return b;
    }

    // Applies the attributes every view shares, after the kind-specific object exists. The band is
    // found among objects already appended to the page, so a view must come after its band in the
    // file. Frame, colours, style and flags default to what the view already holds.
    void common(const pugi::xml_node& node, View& v, const Page& page) const
    {
        v.name = text(node.attribute("name").value());
        const QString bandName = text(node.attribute("band").value());
        v.band = page.findBand(bandName);
        if (!v.band)
            fail(node, "no band named \"" + bandName.toStdString() + "\" before it on its page");
        v.x = intAttr(node, "x", 0);
        v.y = intAttr(node, "y", 0);
        v.dx = intAttr(node, "dx", 0);
        v.dy = intAttr(node, "dy", 0);
        if (v.dx < 0 || v.dy < 0)
            fail(node, "negative size");
        v.visible = boolAttr(node, "visible", true);
        // Only the low four bits are kept, so frame="31" gives 15.
        v.frameTyp = intAttr(node, "frame", v.frameTyp) & 15;
        v.frameWidth = floatAttr(node, "frameWidth", v.frameWidth);
        v.frameColor = colorAttr(node, "frameColor", v.frameColor);
        v.frameStyle = intAttr(node, "frameStyle", v.frameStyle);
        v.fillColor = colorAttr(node, "fill", v.fillColor);
        v.flags = intAttr(node, "flags", v.flags);
    }

    // Without a <font> child the memo keeps its default font. With one, the size falls back to the
    // current size but must stay above 0, while bold, italic, underline and colour default to off
    // and 0. Lines come from each <l> child in order; an empty <l/> gives an empty line.
    std::unique_ptr<View> memo(const pugi::xml_node& node) const
    {
        auto m = std::make_unique<MemoView>();
        m->adjust = intAttr(node, "adjust", 0);
        m->wordWrap = boolAttr(node, "wordWrap", true);
        m->expandVariables = boolAttr(node, "expand", true);
        if (const auto f = node.child("font")) {
            if (const auto fam = f.attribute("family"))
                m->font.family = text(fam.value());
            m->font.size = intAttr(f, "size", m->font.size);
            if (m->font.size <= 0)
                fail(f, "font size must be above 0");
            m->font.bold = boolAttr(f, "bold", false);
            m->font.italic = boolAttr(f, "italic", false);
            m->font.underline = boolAttr(f, "underline", false);
            m->font.color = colorAttr(f, "color", 0);
        }
        for (const auto l : node.children("l"))
            m->lines << text(l.child_value());
        return m;
    }

    // Picks the view class by element name; a line takes only the common attributes, which common
    // applies later.
    std::unique_ptr<View> object(const pugi::xml_node& node) const
    {
        const std::string kind = node.name();
        if (kind == "memo")
            return memo(node);
        if (kind == "line")
            return std::make_unique<LineView>();
        if (kind == "shape") {
            auto s = std::make_unique<ShapeView>();
            const std::string shape = node.attribute("shape").value();
            // An absent or empty shape attribute is accepted as a rectangle.
            if (shape == "ellipse")
                s->shape = ShapeView::Shape::Ellipse;
            else if (!shape.empty() && shape != "rectangle")
                fail(node, "unknown shape \"" + shape + "\"");
            return s;
        }
        if (kind == "picture") {
            auto p = std::make_unique<PictureView>();
            // Decoding that yields no bytes leaves the picture empty without an error; only
            // non-empty data the picture cannot load fails.
            const QByteArray data = QByteArray::fromBase64(QByteArray(node.child_value()).trimmed(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
            if (!data.isEmpty() && !p->loadFromData(data))
                fail(node, "the picture cannot be read");
            return p;
        }
        if (kind == "rich") {
            auto r = std::make_unique<RichView>();
            r->rtf = text(node.child_value());
            r->expandVariables = boolAttr(node, "expand", true);
            return r;
        }
        // The add-in class must be registered before it is created through the registry.
        if (kind == "addin") {
            const QString cls = text(node.attribute("class").value());
            if (!isObjectClassRegistered(cls))
                fail(node, "class \"" + cls.toStdString() + "\" not found");
            return createObject(cls);
        }
        fail(node, "unknown element");
    }

    // Paper size defaults to 2100 x 2970, the A4 size in the tenths of mm the format uses.
    // Children are handled in document order and non-element nodes such as comments are skipped.
    std::unique_ptr<Page> page(const pugi::xml_node& node) const
    {
        auto p = std::make_unique<Page>(intAttr(node, "width", 2100), intAttr(node, "height", 2970));
        if (p->paperWidth <= 0 || p->paperHeight <= 0)
            fail(node, "paper size must be above 0");
        if (const auto m = node.attribute("margins")) {
            // Margins must be exactly four space-separated whole numbers, left, top, right and
            // bottom, as in "36 36 36 36".
            const QStringList parts = text(m.value()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool ok = parts.size() == 4;
            int v[4] = {};
            for (int i = 0; ok && i < 4; ++i)
                v[i] = parts[i].toInt(&ok);
            if (!ok)
                fail(node, "margins must be four whole numbers");
            p->marginLeft = v[0];
            p->marginTop = v[1];
            p->marginRight = v[2];
            p->marginBottom = v[3];
        }
        for (const auto child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (std::strcmp(child.name(), "band") == 0) {
                p->appendObject(band(child));
                continue;
            }
            // The view is built first and common runs after it. This order lets a line fit its
            // frame only once its geometry has been set.
            auto v = object(child);
            common(child, *v, *p);
            if (v->typeCode() == kTypeLine)
                static_cast<LineView&>(*v).fitFrameToGeometry();
            p->appendObject(std::move(v));
        }
        return p;
    }

private:
    const QByteArray& bytes_;
};

} // namespace

// Reads the whole device and parses it as UTF-8 XML. The old pages, prepared pages and title are
// cleared first, so on any failure the report is left empty. New pages are built in a local vector
// and moved in only after every page has parsed. The parse_ws_pcdata_single flag keeps
// whitespace-only text when it is an element's only child, so a line written as a single space
// stays a space.
void Report::loadTemplate(QIODevice& in)
{
    pages_.clear();
    prepared_.clear();
    title_.clear();
    const QByteArray bytes = in.readAll();
    pugi::xml_document doc;
    const auto result = doc.load_buffer(bytes.constData(), std::size_t(bytes.size()),
                                        pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    // pugixml reports a byte offset, not a line, for malformed XML.
    if (!result)
        throw ReportError(std::string("report template: not well-formed XML at byte ") + std::to_string(result.offset)
                          + ": " + result.description());
    const auto root = doc.document_element();
    // The parser is created before the root check because fail needs the bytes to compute a line
    // number.
    TemplateParser parser(bytes);
    if (std::strcmp(root.name(), "report") != 0)
        parser.fail(root, "the template must start with <report>");
    std::vector<std::unique_ptr<Page>> pages;
    for (const auto node : root.children()) {
        if (node.type() != pugi::node_element)
            continue;
        if (std::strcmp(node.name(), "page") != 0)
            parser.fail(node, "unknown element");
        pages.push_back(parser.page(node));
    }
    // A missing title gives an empty string.
    title_ = QString::fromUtf8(root.attribute("title").value());
    pages_ = std::move(pages);
}

} // namespace holter::rpt
