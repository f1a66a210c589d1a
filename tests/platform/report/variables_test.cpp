#include "platform/report/RichView.h"
#include "platform/report/bandRunner.h"
#include "reportFixture.h"

#include <QLocale>

#include <gtest/gtest.h>

using Log = std::vector<std::string>;

TEST(Variables, NamesAreHandedOverExactlyAndValuesReplaceThem)
{
    rpt::Report report;
    loadTemplateText(report, "<report><page>"
                             "<band name='B' kind='masterData' height='200'/>"
                             "<memo band='B' x='0' y='0' dx='500' dy='200'>"
                             "<l>a [Name] b [ int ] c [lines]</l>"
                             "<l>[DATE] p[PAGE#] [unknown]|[x</l>"
                             "<l>[answered DATE]</l>"
                             "</memo></page></report>");
    report.setPrintDate(QDate(2026, 3, 4));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Log asked;
    report.setOnGetValue([&](const QString& name, rpt::Value& v) {
        asked.push_back(name.toStdString());
        if (name == "Name")
            v = QString("Ana");
        else if (name == " int ")
            v = 42LL;
        else if (name == "lines")
            v = QString("one\r\ntwo\nthree");
        else if (name == "answered DATE")
            v = QString("mine");
    });
    report.prepare();
    EXPECT_EQ(asked, (Log{"Name", " int ", "lines", "DATE", "PAGE#", "unknown", "answered DATE"}));
    // A multi-line value gives several output lines; [DATE] is the locale's
    // short date with its four-digit year; an unanswered name prints empty; "[x" without ']' stays.
    EXPECT_EQ(pageLines(report.preparedPage(0)),
              (Log{"a Ana b 42 c one", "two", "three", "3/4/2026 p1 |[x", "mine"}));
}

TEST(Variables, ExpansionIsOffWhereTheObjectSaysSo)
{
    rpt::Report report;
    loadTemplateText(report, "<report><page>"
                             "<band name='B' kind='masterData' height='100'/>"
                             "<memo band='B' x='0' y='0' dx='300' dy='40' expand='0'><l>[v]</l></memo>"
                             "<rich name='r' band='B' x='0' y='40' dx='300' dy='40'>{\\rtf1 [v]}</rich>"
                             "<rich name='raw' band='B' x='0' y='80' dx='300' dy='20' expand='0'>{\\rtf1 [v]}</rich>"
                             "</page></report>");
    report.setOnGetValue([](const QString&, rpt::Value& v) { v = QString("X"); });
    report.prepare();
    const auto& page = report.preparedPage(0);
    EXPECT_EQ(pageLines(page), (Log{"[v]"}));
    EXPECT_EQ(static_cast<rpt::RichView&>(*page.createView(1)).rtf, "{\\rtf1 X}");
    EXPECT_EQ(static_cast<rpt::RichView&>(*page.createView(2)).rtf, "{\\rtf1 [v]}");
}

TEST(Variables, ValuesAreNotExpandedAgain)
{
    const QString out = rpt::expandVariables("[a][b]", [](const QString& n) { return n == "a" ? QString("[b]") : QString("B"); });
    EXPECT_EQ(out, "[b]B");
}
