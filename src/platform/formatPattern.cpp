#include "platform/formatPattern.h"

#include "platform/dateText.h"
#include "platform/dateTime.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace holter {

NumberSymbols localeNumberSymbols()
{
    QLocale loc;
    NumberSymbols s;
    QString dp = loc.decimalPoint();
    QString gs = loc.groupSeparator();
    if (dp.size() == 1)
        s.decimalPoint = dp[0];
    if (gs.size() == 1)
        s.groupSeparator = gs[0];
    return s;
}

namespace {

bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

// Splits at ';' outside quotes.
std::vector<QString> sections(const QString& pattern)
{
    std::vector<QString> out(1);
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

struct NumberLayout {
    QString prefix, suffix;
    int intMin = 0; // integer digits always shown
    int fracMin = 0; // fraction digits always shown
    int fracMax = 0; // fraction digits at most
    bool grouping = false;
    bool hasDigits = false;
};

NumberLayout parseSection(const QString& s)
{
    NumberLayout l;
    // Positions of the first and last placeholder outside quotes.
    int first = -1, last = -1;
    {
        QChar quote;
        for (int i = 0; i < s.size(); ++i) {
            QChar c = s[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (isQuote(c)) {
                quote = c;
                continue;
            }
            if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
    }
    auto literal = [&](int from, int to) {
        QString out;
        QChar quote;
        for (int i = from; i < to; ++i) {
            QChar c = s[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    out += c;
            } else if (isQuote(c)) {
                quote = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    if (first < 0) {
        l.prefix = literal(0, s.size());
        return l;
    }
    l.hasDigits = true;
    // A decimal point directly after the last placeholder belongs to the number.
    int end = last + 1;
    int point = -1;
    for (int i = first; i < end; ++i)
        if (s[i] == QLatin1Char('.')) {
            point = i;
            break;
        }
    l.prefix = literal(0, first);
    l.suffix = literal(end, s.size());
    bool seenZero = false;
    for (int i = first; i < (point < 0 ? end : point); ++i) {
        QChar c = s[i];
        if (c == QLatin1Char(','))
            l.grouping = true;
        if (c == QLatin1Char('0'))
            seenZero = true;
        if (seenZero && (c == QLatin1Char('0') || c == QLatin1Char('#')))
            ++l.intMin;
    }
    if (point >= 0) {
        for (int i = point + 1; i < end; ++i) {
            QChar c = s[i];
            if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                ++l.fracMax;
                if (c == QLatin1Char('0'))
                    l.fracMin = l.fracMax;
            }
        }
    }
    return l;
}

// |value| as decimal digits d1 d2 ... with value = 0.d1d2... x 10^pointPos,
// rounded half away from zero to `decimals` places. Empty digits mean zero.
struct Decimal {
    std::string digits;
    int pointPos = 0;
};

Decimal roundedDecimal(double value, int decimals)
{
    Decimal d;
    double a = std::fabs(value);
    if (a == 0)
        return d;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
    std::string text(buf, res.ptr);
    auto e = text.find('e');
    int exp10 = std::stoi(text.substr(e + 1));
    for (size_t i = 0; i < e; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            d.digits += text[i];
    d.pointPos = exp10 + 1;
    int keep = d.pointPos + decimals;
    if (keep < 0)
        return Decimal{};
    if (keep < static_cast<int>(d.digits.size())) {
        bool up = d.digits[keep] >= '5';
        d.digits.resize(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (d.digits[i] == '9') {
                    d.digits[i] = '0';
                } else {
                    ++d.digits[i];
                    break;
                }
            }
            if (i < 0) {
                d.digits.insert(d.digits.begin(), '1');
                ++d.pointPos;
            }
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.pointPos = 0;
    return d;
}

QString renderNumber(const NumberLayout& l, const Decimal& d, bool minus,
                     const NumberSymbols& sym)
{
    auto digitAt = [&](int i) -> char {
        return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
    };
    QString intPart;
    for (int i = 0; i < d.pointPos; ++i)
        intPart += QLatin1Char(digitAt(i));
    while (intPart.size() < l.intMin)
        intPart.prepend(QLatin1Char('0'));
    if (l.grouping && intPart.size() > 3) {
        QString g;
        int n = intPart.size();
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                g += sym.groupSeparator;
            g += intPart[i];
        }
        intPart = g;
    }
    QString frac;
    for (int k = 0; k < l.fracMax; ++k)
        frac += QLatin1Char(digitAt(d.pointPos + k));
    while (frac.size() > l.fracMin && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString out = l.prefix;
    if (minus)
        out += QLatin1Char('-');
    out += intPart;
    if (!frac.isEmpty()) {
        out += sym.decimalPoint;
        out += frac;
    }
    out += l.suffix;
    return out;
}

QString twoDigits(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

} // namespace

QString formatFloat(const QString& pattern, double value, const NumberSymbols& symbols)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    std::vector<QString> secs = sections(pattern);
    NumberLayout main = parseSection(secs[0]);
    if (pattern.isEmpty()) {
        // No pattern: the general shortest form.
        QString t = QString::number(value, 'g', 15);
        return t.replace(QLatin1Char('.'), symbols.decimalPoint);
    }
    bool negative = value < 0;
    const NumberLayout* layout = &main;
    NumberLayout negLayout, zeroLayout;
    bool signInSection = false;
    if (negative && secs.size() > 1 && !secs[1].isEmpty()) {
        negLayout = parseSection(secs[1]);
        layout = &negLayout;
        signInSection = true;
    }
    Decimal d = roundedDecimal(value, layout->fracMax);
    if (d.digits.empty() && secs.size() > 2 && !secs[2].isEmpty()) {
        zeroLayout = parseSection(secs[2]);
        layout = &zeroLayout;
        d = roundedDecimal(0.0, zeroLayout.fracMax);
    }
    if (!layout->hasDigits)
        return layout->prefix;
    bool minus = negative && !signInSection && !d.digits.empty();
    return renderNumber(*layout, d, minus, symbols);
}

QString formatFloat(const QString& pattern, double value)
{
    return formatFloat(pattern, value, localeNumberSymbols());
}

QString formatDateTime(const QString& pattern, double dateTime)
{
    DateTimeParts p = splitDateTime(dateTime);
    QLocale loc;
    QString out;
    QChar lastToken;
    int i = 0;
    const int n = pattern.size();
    auto run = [&](QChar c) {
        int k = 0;
        while (i + k < n && pattern[i + k].toLower() == c)
            ++k;
        return k;
    };
    while (i < n) {
        QChar c = pattern[i];
        if (isQuote(c)) {
            int j = i + 1;
            while (j < n && pattern[j] != c)
                out += pattern[j++];
            i = j < n ? j + 1 : j;
            continue;
        }
        QChar lc = c.toLower();
        int k = 1;
        bool letter = lc >= QLatin1Char('a') && lc <= QLatin1Char('z');
        if (lc == QLatin1Char('y')) {
            k = run(lc);
            out += k <= 2 ? twoDigits(p.year % 100) : QString::number(p.year).rightJustified(4, QLatin1Char('0'));
        } else if (lc == QLatin1Char('m')) {
            k = run(lc);
            if (lastToken == QLatin1Char('h')) {
                k = std::min(k, 2);
                out += k == 1 ? QString::number(p.minute) : twoDigits(p.minute);
            } else if (k == 1) {
                out += QString::number(p.month);
            } else if (k == 2) {
                out += twoDigits(p.month);
            } else {
                out += loc.monthName(p.month, k == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                k = std::min(k, 4);
            }
        } else if (lc == QLatin1Char('d')) {
            k = run(lc);
            QDate date(p.year, p.month, p.day);
            if (k == 1)
                out += QString::number(p.day);
            else if (k == 2)
                out += twoDigits(p.day);
            else if (k == 3)
                out += loc.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (k == 4)
                out += loc.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else
                out += k == 5 ? shortDateText(date, loc) : loc.toString(date, QLocale::LongFormat);
            k = std::min(k, 6);
        } else if (lc == QLatin1Char('h')) {
            k = std::min(run(lc), 2);
            out += k == 1 ? QString::number(p.hour) : twoDigits(p.hour);
        } else if (lc == QLatin1Char('n')) {
            k = std::min(run(lc), 2);
            out += k == 1 ? QString::number(p.minute) : twoDigits(p.minute);
        } else if (lc == QLatin1Char('s')) {
            k = std::min(run(lc), 2);
            out += k == 1 ? QString::number(p.second) : twoDigits(p.second);
        } else if (lc == QLatin1Char('z')) {
            k = std::min(run(lc), 3);
            out += k == 1 ? QString::number(p.millisecond)
                          : QString::number(p.millisecond).rightJustified(3, QLatin1Char('0'));
        } else if (c == QLatin1Char(':')) {
            out += QLatin1Char(':');
        } else if (c == QLatin1Char('/')) {
            out += QLatin1Char('/');
        } else {
            out += c;
        }
        if (letter)
            lastToken = lc;
        i += k;
    }
    return out;
}

bool isDateTimePattern(const QString& pattern)
{
    return !pattern.isEmpty() && formatDateTime(pattern, 1.0) != pattern;
}

} // namespace holter
