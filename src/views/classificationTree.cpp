#include "views/classificationTree.h"

#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "platform/i18n.h"
#include "views/studyResults.h"

namespace holter {

namespace {

// A translated format with the conversions of its original (the catalog
// cannot change what the arguments are read as).
QString trFormat(const char* msgid)
{
    return QString::fromStdString(i18n::translateFormat(i18n::kDefaultDomain, msgid));
}

// "%i grupos, %i latidos": each count with its own form.
QString groupsAndBeats(int groups, int beats)
{
    return viewTitle(i18n::pluralId("%i grupo", "%i grupos"), groups) + QStringLiteral(", ") +
           viewTitle(i18n::pluralId("%i latido", "%i latidos"), beats);
}

int beatCount(TBeatClass* cls) { return cls ? cls->getBeatCount() : 0; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

bool sameLabel(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::vector<std::string> labelList(const TBeatClassification& classification)
{
    std::vector<std::string> labels;
    for (int k = 0;; ++k) {
        const char* label = classification.getSubtypeLabel(k);
        if (!label)
            break;
        labels.emplace_back(label);
    }
    return labels;
}

std::vector<TClassTreeNode> classTreeNodes(TBeatClassification& c)
{
    std::vector<TClassTreeNode> nodes;
    nodes.push_back({QString::asprintf(trFormat("Latidos clasificados  [%i]").toUtf8().constData(), c.countBeats("")),
                     kAllClassesTag, false});
    const std::vector<std::string> labels = labelList(c);
    for (size_t k = 0; k < labels.size(); ++k)
        nodes.push_back({QString::asprintf("%s   [%i]", labels[k].c_str(), c.countBeats(labels[k].c_str())),
                         kLabelTag + static_cast<int>(k), true});
    nodes.push_back({QString::asprintf(trFormat("Latidos no clasificados  [%i]").toUtf8().constData(),
                                       beatCount(c.getUnclassifiedClass())),
                     kUnclassifiedTag, false});
    nodes.push_back({QString::asprintf(trFormat("Falsos latidos  [%i]").toUtf8().constData(),
                                       beatCount(c.getDeletedBeatsClass())),
                     kFalseBeatsTag, false});
    return nodes;
}

QString classStatusText(TBeatClassification& c, const std::string& filter)
{
    const char* f = filter.c_str();
    if (filter.empty())
        return QString::fromStdString(i18n::fillIn(trFormat("Todas las morfologías  (%s en total)").toStdString(),
                                                   {groupsAndBeats(c.countClasses(""), c.countBeats("")).toStdString()}));
    return QString::fromStdString(i18n::fillIn(trFormat("Morfologías de tipo: %s  (%s en total)").toStdString(),
                                               {f, groupsAndBeats(c.countClasses(f), c.countBeats(f)).toStdString()}));
}

QString beatStatusText(TBeatClassification& c, int classId)
{
    if (classId < 0)
        return viewTitle(i18n::pluralId("Falsos latidos  (%i latido)", "Falsos latidos  (%i latidos)"),
                       beatCount(c.getDeletedBeatsClass()));
    if (classId == 0)
        return viewTitle(i18n::pluralId("Latidos no clasificados  (%i latido)", "Latidos no clasificados  (%i latidos)"),
                       beatCount(c.getUnclassifiedClass()));
    TBeatClass* cls = c.getClass(classId);
    if (!cls)
        return {};
    return viewTitle(i18n::pluralId("Grupo de latidos de morfología: %s  (%i latido)",
                                    "Grupo de latidos de morfología: %s  (%i latidos)"),
                     cls->label, cls->getBeatCount());
}

TBeatPlace beatPlace(TBeatClassification& c, int classId)
{
    TBeatPlace place;
    if (classId < 1) {
        place.tag = classId == -1 ? kFalseBeatsTag : kUnclassifiedTag;
        place.classPanel = false;
        place.setFilter = true;
        place.filter = kNoClassFilter;
        return place;
    }
    TBeatClass* cls = c.getClass(classId);
    if (!cls)
        return place;
    place.setFilter = true;
    place.filter = cls->label;
    const std::vector<std::string> labels = labelList(c);
    for (size_t k = 0; k < labels.size(); ++k)
        if (sameLabel(labels[k], cls->label)) {
            place.tag = kLabelTag + static_cast<int>(k);
            break;
        }
    return place;
}

std::vector<int> beatsOfClasses(TBeatClassification& c, const std::vector<int>& classIds)
{
    std::vector<int> beats;
    for (int id : classIds)
        if (TBeatClass* cls = c.getClass(id))
            beats.insert(beats.end(), cls->beatIndices.begin(), cls->beatIndices.end());
    return beats;
}

} // namespace holter
