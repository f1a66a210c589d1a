#include "views/viewLayout.h"

#include "platform/i18n.h"

#include <Qt>

#include <stdexcept>
#include <string>

namespace holter {

using i18n::textId;

std::array<ViewEntry, kViewCount> checkedViewRows(const std::array<ViewEntry, kViewCount>& rows)
{
    std::array<const ViewEntry*, kViewCount> rowOf{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row left out of the initializer is all zeros, read as no row.
        if (!rows[i].name)
            continue;
        const int v = static_cast<int>(rows[i].view);
        if (v < 0 || v >= kViewCount)
            throw std::logic_error(std::string("viewTable: no such view, at ") + rows[i].name);
        if (rowOf[v])
            throw std::logic_error(std::string("viewTable: a view twice, at ") + rows[i].name);
        rowOf[v] = &rows[i];
        for (std::size_t j = 0; j < i; ++j)
            if (rows[j].name && std::string_view(rows[j].name) == rows[i].name)
                throw std::logic_error(std::string("viewTable: a name twice: ") + rows[i].name);
    }
    for (int v = 0; v < kViewCount; ++v)
        if (!rowOf[v])
            throw std::logic_error("viewTable: no row for " + viewEnumerator(View(v)));
    return rows;
}

const std::array<ViewEntry, kViewCount>& viewTable()
{
    static const std::array<ViewEntry, kViewCount> table = checkedViewRows({{
        {View::Ecg, "ecg", "ShowECG", textId("&ECG"),
         textId("Ver el electrocardiograma (24/48 horas en una sola tira)"), Qt::Key_F3, false},
        {View::Data, "data", "ShowData", textId("&Datos del latido"),
         textId("Ver información del latido seleccionado"), Qt::Key_F4, false},
        {View::CompressedEcg, "compressedEcg", "ShowCompressedECG", textId("ECG &comprimido"),
         textId("Ver el ECG en formato comprimido (24/48 horas en varias tiras por página)"), 0, false},
        {View::Classification, "classification", "ShowClassification", textId("&Morfologías"),
         textId("Ver los latidos agrupados según sus características"), 0, false},
        {View::Arrhythmia, "arrhythmia", "ShowArrhythmia", textId("&Arritmias"),
         textId("Ver los eventos de arritmia encontrados en el estudio"), 0, true},
        {View::Average, "average", "ShowAverage", textId("&Latido promediado"), textId("Ver latido promediado"), 0,
         true},
        {View::Graphics, "graphics", "ShowGraphics", textId("&Gráficos"),
         textId("Ver las tendencias e histogramas de los resultados del estudio"), 0, true},
        {View::Tables, "tables", "ShowTables", textId("&Tablas"),
         textId("Ver las tablas de 24/48 horas con los resultados del estudio"), 0, true},
        {View::Events, "events", "ShowEvents", textId("E&ventos"),
         textId("Ver los eventos ocurridos durante la grabación"), 0, false},
        {View::Conclusion, "conclusion", "ShowConclusion", textId("C&onclusiones del estudio"),
         textId("Editar las conclusiones del estudio"), 0, false},
        {View::Pr, "pr", "ShowPR", textId("Análisis &PR"), textId("Ver el análisis de intervalo PR"), 0, true},
        {View::Hrv, "hrv", "ShowHRV", textId("Análisis &HRV"),
         textId("Ver el análisis de variabilidad de la frecuencia cardíaca"), 0, true},
        {View::Qt, "qt", "ShowQT", textId("Análisis &QT"), textId("Ver el análisis de intervalo QT"), 0, true},
        {View::Report, "report", "ShowReport", textId("&Informe"), textId("Ver presentación preliminar del informe"),
         Qt::Key_F9, false},
    }});
    return table;
}

std::string viewEnumerator(View view)
{
    const int v = static_cast<int>(view);
    return std::string("View::") + (v >= 0 && v < kViewCount ? kViewEnumerators[v] : "Count");
}

const ViewEntry& viewEntry(View view)
{
    for (const ViewEntry& e : viewTable())
        if (e.view == view)
            return e;
    // A table that passed its check has a row for every view.
    throw std::logic_error("viewTable: no row for " + viewEnumerator(view));
}

std::string_view viewName(View view)
{
    return viewEntry(view).name;
}

std::optional<View> viewByName(std::string_view name)
{
    for (const ViewEntry& e : viewTable())
        if (e.name == name)
            return e.view;
    return std::nullopt;
}

View viewNamed(std::string_view name)
{
    if (const std::optional<View> view = viewByName(name))
        return *view;
    throw std::invalid_argument("no view is named \"" + std::string(name) + "\"");
}

bool isMainView(View view)
{
    return view != View::Ecg && view != View::Data;
}

TViewLayout::TViewLayout() = default;

std::optional<View> TViewLayout::shownMainView() const
{
    for (int i = 0; i < kViewCount; ++i) {
        const View v = static_cast<View>(i);
        if (isMainView(v) && isViewVisible(v))
            return v;
    }
    return std::nullopt;
}

void TViewLayout::leaveReport()
{
    frames[static_cast<int>(View::Report)] = false;
    ecg = beforeReport.ecg;
    data = beforeReport.data;
}

TViewLayout::Effects TViewLayout::showInArea(View view)
{
    viewArea = true;
    for (int i = 0; i < kViewCount; ++i) {
        const View v = static_cast<View>(i);
        if (isMainView(v))
            frames[i] = v == view;
    }
    Effects effects;
    effects.prepareReport = view == View::Report;
    effects.showAverageBeat = view == View::Average;
    return effects;
}

TViewLayout::Effects TViewLayout::showView(View view)
{
    const bool reportShown = isViewVisible(View::Report);
    if (view == View::Report) {
        if (!reportShown)
            beforeReport = {ecg, data, shownMainView()};
        ecg = false;
        data = false;
        return showInArea(view);
    }
    if (reportShown)
        leaveReport();
    // Any other view, the strip and the data panel included, leaves the
    // report frame hidden.
    frames[static_cast<int>(View::Report)] = false;
    if (view == View::Ecg || view == View::Data) {
        // Left for the strip or the data panel, the report goes with its
        // area: the strip fills the window as with no view shown.
        if (reportShown)
            viewArea = false;
        (view == View::Ecg ? ecg : data) = true;
        return {};
    }
    return showInArea(view);
}

TViewLayout::Effects TViewLayout::hideView(View view)
{
    const bool reportShown = isViewVisible(View::Report);
    switch (view) {
    case View::Ecg:
        ecg = false;
        break;
    case View::Data:
        data = false;
        break;
    case View::Report:
        if (reportShown) {
            leaveReport();
            if (beforeReport.view)
                return showInArea(*beforeReport.view);
            viewArea = false;
            break;
        }
        viewArea = false;
        ecg = true;
        break;
    default:
        // Whichever main view is named, the one shown goes.
        if (reportShown)
            leaveReport();
        viewArea = false;
        break;
    }
    return {};
}

bool TViewLayout::isViewVisible(View view) const
{
    if (view == View::Ecg)
        return ecg;
    if (view == View::Data)
        return data;
    return viewArea && frames[static_cast<int>(view)];
}

} // namespace holter
