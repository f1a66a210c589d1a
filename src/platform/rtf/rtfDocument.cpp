#include "platform/rtf/rtfDocument.h"

#include "platform/cp1252.h"
#include "platform/rtf/TRTFParser.h"
#include "platform/rtf/rtfDestinations.h"

#include <QStringList>

#include <algorithm>
#include <map>

namespace holter::rtf {

namespace {

// Stands for \line inside a run and is written back as \line.
constexpr char16_t kLineSeparator = 0x2028;

enum class Destination { Text, FontTable, ColorTable, Skip };

struct ReaderState {
    RtfCharFormat format;
    int fontNumber = -1;
    Destination destination = Destination::Text;
    int unicodeSkip = 1; // \uc: fallback characters after \u
};

void appendRun(RtfParagraph& paragraph, const QString& text, const RtfCharFormat& format)
{
    if (text.isEmpty())
        return;
    // Adjacent text of equal format joins the last run, so no two neighbouring runs share a
    // format; empty text adds nothing.
    if (!paragraph.runs.empty() && paragraph.runs.back().format == format)
        paragraph.runs.back().text += text;
    else
        paragraph.runs.push_back({text, format});
}

class Reader {
public:
    RtfDocument read(std::string_view text)
    {
        TRTFParser parser{std::string(text)};
        parser.OnBeginGroup = [this] {
            stack_.push_back(state_);
            // The first control word of the new group may mark it as a skipped destination.
            groupStart_ = true;
        };
        parser.OnEndGroup = [this] {
            // Runs before the state is restored, while the destination is still the font table, so
            // an entry closed by a brace without ';' is still kept.
            endFontEntry();
            if (!stack_.empty()) {
                state_ = stack_.back();
                stack_.pop_back();
            }
            skip_ = 0;
        };
        parser.OnControlWord = [this](const std::string& w, bool has, int p) {
            controlWord(w, has, p);
            groupStart_ = false;
        };
        parser.OnContent = [this](const std::string& c) {
            content(text::utf8ToUnicode(c));
            groupStart_ = false;
        };
        if (!parser.parse())
            return plainDocument(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        // Text after the last \par is a paragraph of its own.
        if (!paragraph_.runs.empty())
            document_.paragraphs.push_back(std::move(paragraph_));
        return std::move(document_);
    }

private:
    void text(const QString& t)
    {
        if (state_.destination != Destination::Text)
            return;
        RtfCharFormat f = state_.format;
        // Font number -1, or one not in the table, gives an empty name.
        f.fontName = fonts_.count(state_.fontNumber) ? fonts_.at(state_.fontNumber) : QString();
        appendRun(paragraph_, t, f);
    }

    void character(char32_t c)
    {
        if (state_.destination == Destination::FontTable)
            fontEntry_ += QString::fromUcs4(&c, 1);
        else
            text(QString::fromUcs4(&c, 1));
    }

    void content(std::u32string t)
    {
        // Fallback characters of a \u are dropped.
        const size_t drop = std::min(static_cast<size_t>(skip_), t.size());
        t.erase(0, drop);
        skip_ -= static_cast<int>(drop);
        if (state_.destination == Destination::FontTable) {
            for (char32_t c : t) {
                // E.g. {\f0\fnil Arial;} stores "Arial" for font 0; the \fnil word itself adds no
                // text.
                if (c == U';')
                    endFontEntry();
                else
                    fontEntry_ += QString::fromUcs4(&c, 1);
            }
        } else if (state_.destination == Destination::ColorTable) {
            for (char32_t c : t)
                if (c == U';') {
                    // Red sits in the low byte, e.g. \red255\green128\blue0; gives 0x0080FF; an
                    // entry with no color words, such as the leading ';', becomes no color.
                    colors_.push_back(haveColor_ ? std::optional<uint32_t>(red_ | (green_ << 8) | (blue_ << 16))
                                                 : std::nullopt);
                    red_ = green_ = blue_ = 0;
                    haveColor_ = false;
                }
        } else {
            text(QString::fromStdU32String(t));
        }
    }

    void endFontEntry()
    {
        if (state_.destination == Destination::FontTable && tableFont_ >= 0) {
            const QString name = fontEntry_.trimmed();
            // The first name given to a number is kept, and a later duplicate is ignored.
            if (!name.isEmpty() && !fonts_.count(tableFont_))
                fonts_[tableFont_] = name;
        }
        fontEntry_.clear();
    }

    void controlWord(const std::string& w, bool has, int p)
    {
        if (skip_ > 0 && w == "\\'") {
            --skip_;
            return;
        }
        skip_ = 0;
        // Nested groups copy the Skip destination, so everything they hold is ignored.
        if (state_.destination == Destination::Skip)
            return;
        // stack_ is empty only in the document group, whose brace parse consumes without reporting
        // it, so only a nested group's first word can mark a skip.
        if (groupStart_ && !stack_.empty() && isSkippedDestination(w)) {
            state_.destination = Destination::Skip;
            return;
        }
        if (w == "fonttbl") {
            state_.destination = Destination::FontTable;
        } else if (w == "colortbl") {
            state_.destination = Destination::ColorTable;
        } else if (state_.destination == Destination::FontTable) {
            if (w == "f" && has) {
                endFontEntry();
                tableFont_ = p;
            } else if (w == "\\'" && has) {
                character(text::cp1252ToUnicode(static_cast<unsigned char>(p)));
            }
        } else if (state_.destination == Destination::ColorTable) {
            const int v = has ? std::clamp(p, 0, 255) : 0;
            if (w == "red")
                red_ = static_cast<uint32_t>(v), haveColor_ = true;
            else if (w == "green")
                green_ = static_cast<uint32_t>(v), haveColor_ = true;
            else if (w == "blue")
                blue_ = static_cast<uint32_t>(v), haveColor_ = true;
        } else {
            textControlWord(w, has, p);
        }
    }

    void textControlWord(const std::string& w, bool has, int p)
    {
        RtfCharFormat& f = state_.format;
        const bool on = !has || p != 0;
        if (w == "par") {
            // Each \par ends a paragraph even with no runs, so \par\par gives an empty one.
            document_.paragraphs.push_back(std::move(paragraph_));
            paragraph_ = {};
        } else if (w == "line") {
            text(QString(QChar(kLineSeparator)));
        } else if (w == "tab") {
            text(QStringLiteral("\t"));
        } else if (w == "\\'") {
            if (has)
                character(text::cp1252ToUnicode(static_cast<unsigned char>(p)));
        } else if (w == "u") {
            if (has)
                text(QString(QChar(static_cast<char16_t>(p < 0 ? p + 65536 : p))));
            skip_ = state_.unicodeSkip;
        } else if (w == "uc") {
            state_.unicodeSkip = has ? std::max(p, 0) : 1;
        } else if (w == "deff") {
            if (has)
                defaultFont_ = p, state_.fontNumber = state_.fontNumber < 0 ? p : state_.fontNumber;
        } else if (w == "plain") {
            f = RtfCharFormat();
            // \plain clears the formatting and goes back to the \deff font, which is -1 when there
            // is none.
            state_.fontNumber = defaultFont_;
        } else if (w == "b") {
            f.bold = on;
        } else if (w == "i") {
            f.italic = on;
        } else if (w == "ul") {
            f.underline = on;
        } else if (w == "ulnone") {
            f.underline = false;
        } else if (w == "f") {
            if (has)
                state_.fontNumber = p;
        } else if (w == "fs") {
            if (has && p > 0)
                f.halfPoints = p;
        } else if (w == "cf") {
            if (has)
                f.color = p > 0 && static_cast<size_t>(p) < colors_.size() ? colors_[static_cast<size_t>(p)]
                                                                          : std::nullopt;
        } else if (w == "\\~") {
            text(QString(QChar(0x00A0)));
        } else if (w == "\\_") {
            text(QString(QChar(0x2011)));
        } else if (w == "emdash") {
            text(QString(QChar(0x2014)));
        } else if (w == "endash") {
            text(QString(QChar(0x2013)));
        } else if (w == "bullet") {
            text(QString(QChar(0x2022)));
        } else if (w == "lquote") {
            text(QString(QChar(0x2018)));
        } else if (w == "rquote") {
            text(QString(QChar(0x2019)));
        } else if (w == "ldblquote") {
            text(QString(QChar(0x201C)));
        } else if (w == "rdblquote") {
            text(QString(QChar(0x201D)));
        }
    }

    RtfDocument document_;
    RtfParagraph paragraph_;
    ReaderState state_;
    std::vector<ReaderState> stack_;
    std::map<int, QString> fonts_;
    std::vector<std::optional<uint32_t>> colors_;
    QString fontEntry_;
    int tableFont_ = -1;
    int defaultFont_ = -1;
    uint32_t red_ = 0, green_ = 0, blue_ = 0;
    bool haveColor_ = false;
    int skip_ = 0;
    bool groupStart_ = false;
};

} // namespace

QString RtfDocument::plainText() const
{
    QStringList lines;
    for (const RtfParagraph& p : paragraphs) {
        QString line;
        for (const RtfRun& r : p.runs)
            line += r.text;
        lines << line;
    }
    // Runs are joined within a paragraph, and paragraphs by '\n'; U+2028 and tabs stay as they
    // are.
    return lines.join(QLatin1Char('\n'));
}

RtfDocument plainDocument(const QString& text)
{
    RtfDocument document;
    if (text.isEmpty())
        return document;
    QString t = text;
    // CRLF is folded first, so it makes one break, not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Each line becomes a paragraph, so a trailing newline leaves an empty last one.
    for (const QString& line : t.split(QLatin1Char('\n'))) {
        RtfParagraph p;
        appendRun(p, line, RtfCharFormat());
        document.paragraphs.push_back(std::move(p));
    }
    return document;
}

RtfDocument readRtf(std::string_view text)
{
    return Reader().read(text);
}

std::string writeRtf(const RtfDocument& document)
{
    // Fonts and colors are collected once each, in the order runs first use them; a font's number
    // is its position, and a color's is its position plus one, after the empty entry.
    std::vector<QString> fonts;
    std::vector<uint32_t> colors;
    for (const RtfParagraph& p : document.paragraphs) {
        for (const RtfRun& r : p.runs) {
            if (!r.format.fontName.isEmpty() && std::find(fonts.begin(), fonts.end(), r.format.fontName) == fonts.end())
                fonts.push_back(r.format.fontName);
            if (r.format.color && std::find(colors.begin(), colors.end(), *r.format.color) == colors.end())
                colors.push_back(*r.format.color);
        }
    }

    // Code page 1252 is declared so that the \'hh escapes below read back as those bytes.
    std::string out = "{\\rtf1\\ansi\\ansicpg1252";
    const auto escaped = [](const QString& s) {
        std::string e;
        for (const QChar ch : s) {
            const char16_t c = ch.unicode();
            if (c == '\\' || c == '{' || c == '}') {
                e += '\\';
                e += static_cast<char>(c);
            } else if (c == '\t') {
                e += "\\tab ";
            } else if (c == kLineSeparator) {
                e += "\\line ";
            } else if (c < 0x20) {
                // other control characters are not text
            } else if (c < 0x80) {
                e += static_cast<char>(c);
            } else if (const unsigned char b = text::unicodeToCp1252(c); b != 0 && !ch.isSurrogate()) {
                static const char kHex[] = "0123456789abcdef";
                e += "\\'";
                e += kHex[b >> 4];
                e += kHex[b & 15];
            } else {
                e += "\\u" + std::to_string(c > 32767 ? static_cast<int>(c) - 65536 : static_cast<int>(c)) + "?";
            }
        }
        return e;
    };
    if (!fonts.empty()) {
        out += "{\\fonttbl";
        for (size_t i = 0; i < fonts.size(); ++i)
            out += "{\\f" + std::to_string(i) + "\\fnil " + escaped(fonts[i]) + ";}";
        out += "}";
    }
    if (!colors.empty()) {
        // The leading ';' is the empty entry 0, so \cf0 reads back as no color.
        out += "\n{\\colortbl ;";
        for (uint32_t c : colors)
            out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
                   std::to_string((c >> 16) & 0xFF) + ";";
        out += "}";
    }
    out += "\n\\pard ";

    // Formatting runs on across paragraphs; only changes are written.
    RtfCharFormat current;
    // -1 means no \f has been written yet, so runs without a font at the start write none.
    int currentFont = -1;
    for (const RtfParagraph& p : document.paragraphs) {
        for (const RtfRun& r : p.runs) {
            const RtfCharFormat& f = r.format;
            std::string words;
            // A run without a font after one with a font takes a number the
            // table does not declare, which reads back as no font.
            const int font = f.fontName.isEmpty()
                                 ? (currentFont < 0 ? -1 : static_cast<int>(fonts.size()))
                                 : static_cast<int>(std::find(fonts.begin(), fonts.end(), f.fontName) - fonts.begin());
            if (font != currentFont)
                words += "\\f" + std::to_string(font);
            if (f.halfPoints != current.halfPoints)
                words += "\\fs" + std::to_string(f.halfPoints);
            if (f.bold != current.bold)
                words += f.bold ? "\\b" : "\\b0";
            if (f.italic != current.italic)
                words += f.italic ? "\\i" : "\\i0";
            if (f.underline != current.underline)
                words += f.underline ? "\\ul" : "\\ulnone";
            if (f.color != current.color) {
                const int index =
                    f.color ? static_cast<int>(std::find(colors.begin(), colors.end(), *f.color) - colors.begin()) + 1 : 0;
                words += "\\cf" + std::to_string(index);
            }
            // A space ends the control words, so text that starts with a letter or digit is not
            // read as part of the last one.
            if (!words.empty())
                out += words + " ";
            out += escaped(r.text);
            // \par resets nothing here, so the format carries into the next paragraph's first run.
            current = f;
            currentFont = font;
        }
        out += "\\par\n";
    }
    out += "}";
    return out;
}

} // namespace holter::rtf
