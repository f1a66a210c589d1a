#include "views/predefinedTexts.h"

#include "platform/settings.h"

#include <charconv>
#include <string>

namespace holter {

namespace {

constexpr const char* kCount = "FrameConclusion/PredefinedTextCount";

std::string textKey(int index)
{
    return "FrameConclusion/PredefinedText" + std::to_string(index);
}

int readCount(const Settings& settings)
{
    const std::string v = settings.value(kCount);
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    return ec == std::errc() && end == v.data() + v.size() && n > 0 ? n : 0;
}

} // namespace

QStringList loadPredefinedTexts(const Settings& settings)
{
    QStringList texts;
    const int n = readCount(settings);
    for (int i = 0; i < n; ++i) {
        const QString t = QString::fromStdString(settings.value(textKey(i)));
        if (!t.isEmpty())
            texts.append(t);
    }
    return texts;
}

void savePredefinedTexts(Settings& settings, const QStringList& texts)
{
    settings.setValue(kCount, std::to_string(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        settings.setValue(textKey(i), texts[i].toStdString());
}

bool isWorthAPredefinedText(const QString& line)
{
    for (QChar c : line)
        if (c > QChar(' '))
            return true;
    return false;
}

} // namespace holter
