#pragma once
// Helpers of the report engine tests: templates from text, data sets that
// log their calls, a small add-in object.
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/View.h"
#include "platform/report/objectRegistry.h"
#include "platform/report/viewRecord.h"

#include <QBuffer>
#include <QPainter>

#include <string>
#include <vector>

namespace rpt = holter::rpt;

inline void loadTemplateText(rpt::Report& report, const std::string& xml)
{
    QBuffer buffer;
    buffer.setData(QByteArray::fromStdString(xml));
    buffer.open(QIODevice::ReadOnly);
    report.loadTemplate(buffer);
}

// A data set of `count` records whose calls go into `log` as "first name",
// "eof name" and "next name".
struct ScriptedDataSet {
    ScriptedDataSet(QString name, int count, std::vector<std::string>& log) : name(std::move(name)), count(count), log(log) {}
    rpt::UserDataSet dataSet()
    {
        return {name, [this] { log.push_back("first " + name.toStdString()); row = 0; },
                [this](bool& eof) { log.push_back("eof " + name.toStdString()); eof = row >= count; },
                [this] { log.push_back("next " + name.toStdString()); ++row; }};
    }
    QString name;
    int count;
    int row = 0;
    std::vector<std::string>& log;
};

// An add-in of the tests: a list of values it streams and a cross it draws.
class TestAddIn : public rpt::View {
public:
    TestAddIn() : View(rpt::kTypeAddIn) {}
    QString className() const override { return QStringLiteral("TTestAddIn"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new TestAddIn(*this)); }
    void draw(QPainter& painter) override
    {
        lastDrawPrinting() = isPrinting;
        calcGaps();
        painter.setClipRect(clipRect());
        painter.fillRect(QRect(x, y, dx, dy), QColor(230, 230, 255));
        painter.setPen(QPen(Qt::blue, 2));
        painter.drawLine(x, y, x + dx, y + dy);
        painter.drawLine(x, y + dy, x + dx, y);
        painter.setClipping(false);
        showFrame(painter);
        restoreCoord();
    }
    void saveToStream(rpt::RecordWriter& out) const override
    {
        View::saveToStream(out);
        out.putI32(int(values.size()));
        for (double v : values)
            out.putF64(v);
        out.putFixedText(label, 10);
    }
    void loadFromStream(rpt::RecordReader& in) override
    {
        View::loadFromStream(in);
        const int n = in.getCount(8);
        values.assign(std::size_t(n), 0.0);
        for (double& v : values)
            v = in.getF64();
        label = in.getFixedText(10);
    }
    std::vector<double> values;
    QString label;
    // What the latest draw of any test add-in was told.
    static bool& lastDrawPrinting()
    {
        static bool printing = false;
        return printing;
    }

protected:
    TestAddIn(const TestAddIn&) = default;
};

inline void registerTestAddIn()
{
    rpt::registerObjectClass(QStringLiteral("TTestAddIn"), [] { return std::make_unique<TestAddIn>(); });
}

// Texts of a prepared page's memos, in drawing order, one entry per line.
inline std::vector<std::string> pageLines(const rpt::PreparedPage& page)
{
    std::vector<std::string> out;
    for (int i = 0; i < page.objectCount(); ++i) {
        auto v = page.createView(i);
        if (v->typeCode() == rpt::kTypeMemo)
            for (const auto& l : static_cast<rpt::MemoView&>(*v).placed)
                out.push_back(l.text.toStdString());
    }
    return out;
}
