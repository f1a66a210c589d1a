/*
 * Looks results up by name and enters each name once. It runs the resets and rules that the figure
 * declarations collected. beatTypeCode maps a beat to the type code of its class.
 */
#include "analysis/holterAnalysis.h"

#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "platform/check.h"

TResult* THolterAnalysis::getResult(const std::string& name) const
{
    const auto it = results.find(name);
    return it == results.end() ? nullptr : it->second;
}

bool THolterAnalysis::hasData(const std::string& name, int) const
{
    return getResult(name) != nullptr;
}

void THolterAnalysis::enterResult(const std::string& name, TResult* result)
{
    const bool inserted = results.emplace(name, result).second;
    // A second result under the same name leaves the first in place, and the check receives false.
    HOLTER_CHECK(inserted, "holterAnalysis");
}

int THolterAnalysis::beatsOfPass() const
{
    return classification && classification->beats ? classification->beats->getCount() : 0;
}

void THolterAnalysis::addRule(std::vector<std::function<void()>>& to, std::function<void()> rule, bool given)
{
    HOLTER_CHECK(given, "holterAnalysis");
    to.push_back(std::move(rule));
}

void THolterAnalysis::resetFinished()
{
    for (const auto& reset : declared.resets)
        reset();
}

void THolterAnalysis::deriveFigures()
{
    for (const auto& rule : declared.rules)
        rule();
}

int beatTypeCode(TBeatClassification* classification, const TBeat& beat)
{
    // A class id of zero or below gets -1 without any lookup.
    if (beat.classId <= 0 || !classification)
        return -1;
    const TBeatClass* c = classification->getClass(beat.classId);
    return c ? c->typeCode : -1;
}
