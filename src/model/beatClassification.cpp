#include "model/beatClassification.h"

#include "model/beatClass.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/textcodec.h"

#include <array>
#include <cstring>

using holter::ModelError;
using holter::text::equalsNoCase;

namespace {

constexpr const char* kTokens[TBeatClassification::typeCount] = {"%N", "%V", "%F", "%S", "%U"};

// An empty entry is a label not assigned yet.
std::array<std::string, TBeatClassification::typeCount>& basicTypeLabels()
{
    static std::array<std::string, TBeatClassification::typeCount> labels;
    return labels;
}

bool isEmpty(const char* text)
{
    return text == nullptr || *text == '\0';
}

} // namespace

const char* typeToken(int code)
{
    return code >= 0 && code < TBeatClassification::typeCount ? kTokens[code] : "";
}

std::string translatedTypeLabel(int code)
{
    if (code < 0 || code >= TBeatClassification::typeCount)
        return std::string();
    return holter::i18n::translate(holter::i18n::kTypeLabelsDomain, kTokens[code]);
}

TBeatClassification::TBeatClassification(TSignal* signal, TBeatList* beats) : signal(signal), beats(beats)
{
    for (int code = 0; code < typeCount; ++code)
        classLabels.emplace_back(getBasicTypeLabel(code));
}

void TBeatClassification::setBasicTypeLabel(int code, const char* label)
{
    if (isEmpty(label))
        throw ModelError("TBeatClassification::setBasicTypeLabel : la etiqueta especificada es vacía");
    if (code < 0 || code >= typeCount)
        throw ModelError("TBeatClassification::setBasicTypeLabel : el código de tipo no es válido");
    auto& labels = basicTypeLabels();
    // The code's own entry too: setting a label again is refused as well.
    for (const std::string& entry : labels)
        if (equalsNoCase(entry, label))
            throw ModelError("TBeatClassification::setBasicTypeLabel : la etiqueta especificada ya fue utilizada");
    labels[static_cast<size_t>(code)] = label;
}

const char* TBeatClassification::getBasicTypeLabel(int code)
{
    if (code < 0 || code >= typeCount)
        return nullptr;
    const std::string& entry = basicTypeLabels()[static_cast<size_t>(code)];
    if (entry.empty())
        throw ModelError("TBeatClassification::getBasicTypeLabel : la etiqueta de tipo especificada no fue asignada");
    return entry.c_str();
}

void TBeatClassification::clearBasicTypeLabels()
{
    for (std::string& entry : basicTypeLabels())
        entry.clear();
}

int TBeatClassification::getBasicTypeCode(const char* label)
{
    const std::string_view text = label ? label : "";
    const std::string_view typePart = text.substr(0, text.find('/'));
    const auto& labels = basicTypeLabels();
    for (int code = 0; code < typeCount; ++code) {
        const std::string& entry = labels[static_cast<size_t>(code)];
        if (!entry.empty() && equalsNoCase(entry, typePart))
            return code;
    }
    return -1;
}

void TBeatClassification::checkLabel(const char* label) const
{
    if (isEmpty(label))
        throw ModelError("TBeatClassification::labelClass : la etiqueta no puede ser vacía");
    if (getBasicTypeCode(label) < 0)
        throw ModelError("TBeatClassification::labelClass : etiqueta inválida (tipo inválido)");
    for (const std::string& entry : classLabels)
        if (equalsNoCase(entry, label))
            return;
    throw ModelError("TBeatClassification::labelClass : etiqueta inválida (subtipo inexistente)");
}

void TBeatClassification::labelClass(int id, const char* label)
{
    TBeatClass* cls = getClass(id);
    if (cls == nullptr)
        return;
    checkLabel(label);
    const char* slash = std::strchr(label, '/');
    cls->setType(getBasicTypeCode(label), slash ? slash + 1 : nullptr);
}

void TBeatClassification::addSubtypeLabel(int code, const char* name)
{
    if (isEmpty(name))
        throw ModelError("TBeatClassification::addSubtypeLabel : la etiqueta no puede ser vacía");
    const char* basic = getBasicTypeLabel(code);
    if (basic == nullptr)
        throw ModelError("TBeatClassification::addSubtypeLabel : código de tipo inválido");
    const std::string full = std::string(basic) + "/" + holter::text::cutToCharacters(name, maxSubtypeLength);
    for (const std::string& entry : classLabels)
        if (equalsNoCase(entry, full))
            return;
    classLabels.push_back(full);
}

const char* TBeatClassification::getSubtypeLabel(int position) const
{
    if (position < 0 || position >= static_cast<int>(classLabels.size()))
        return nullptr;
    return classLabels[static_cast<size_t>(position)].c_str();
}

int TBeatClassification::countClasses(const char* label)
{
    int n = 0;
    for (TBeatClass* cls = getFirstClass(); cls != nullptr; cls = getNextClass())
        if (isEmpty(label) || equalsNoCase(cls->label, label))
            ++n;
    return n;
}

int TBeatClassification::countBeats(const char* label)
{
    int n = 0;
    for (TBeatClass* cls = getFirstClass(); cls != nullptr; cls = getNextClass())
        if (isEmpty(label) || equalsNoCase(cls->label, label))
            n += cls->getBeatCount();
    return n;
}
