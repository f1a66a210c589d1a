/*
 * Keeps each lead's still stretches, as its TLeadStillness parts give them, and flags a stretch as
 * shown once another lead, itself not still there, has a detection mark inside it. Only shown
 * stretches count as failure, widened by `reach` samples on each side. The parts of all leads must
 * be taken before the marks they cover are noted, since a mark only flags stretches already known.
 * The stretch under way is replaced at each take, and forgetBefore drops old ended stretches.
 */
#include "processing/leadFault.h"

#include <algorithm>
#include <cmath>

void TLeadFault::start(int leadCount, int samplingRate)
{
    leads.assign(static_cast<std::size_t>(std::clamp(leadCount, 0, maxLeads)), Lead());
    // Reach in samples: at 250 Hz, 1.0 s gives 250.
    reach = static_cast<std::int64_t>(std::lround(reachSeconds * samplingRate));
}

void TLeadFault::take(const TLeadStillness::Part* parts)
{
    for (std::size_t c = 0; c < leads.size(); ++c) {
        Lead& lead = leads[c];
        const TLeadStillness::Part& part = parts[c];
        // The stretch under way goes on, or ends in this part, as itself.
        const bool had = lead.hasUnderWay;
        const Still before = lead.underWay;
        auto keepShown = [&](Still& s) {
            if (had && s.first == before.first)
                s.shown = s.shown || before.shown;
        };
        for (const TLeadStillness::Stretch& s : part.still) {
            Still still{s.first, s.end, s.hums, false};
            keepShown(still);
            lead.ended.push_back(still);
        }
        // A negative first sample means no stretch is under way.
        lead.hasUnderWay = part.stillOpen.first >= 0;
        if (lead.hasUnderWay) {
            lead.underWay = {part.stillOpen.first, part.stillOpen.end, part.stillOpen.hums, false};
            keepShown(lead.underWay);
        }
    }
}

TLeadFault::Still* TLeadFault::stillAt(Lead& lead, std::int64_t at)
{
    return const_cast<Still*>(stillAt(static_cast<const Lead&>(lead), at));
}

const TLeadFault::Still* TLeadFault::stillAt(const Lead& lead, std::int64_t at)
{
    if (lead.hasUnderWay && lead.underWay.first <= at && at < lead.underWay.end)
        return &lead.underWay;
    // `ended` is ordered by first sample: the stretch just before the first one starting after
    // `at` is the only one that can hold it.
    const auto it = std::upper_bound(lead.ended.begin(), lead.ended.end(), at,
                                     [](std::int64_t t, const Still& s) { return t < s.first; });
    if (it == lead.ended.begin())
        return nullptr;
    const Still& s = *(it - 1);
    return at < s.end ? &s : nullptr;
}

void TLeadFault::noteMark(int lead, std::int64_t at)
{
    // A lead out of range is ignored. The search is skipped while no lead has any stretch.
    if (lead < 0 || lead >= static_cast<int>(leads.size()) || !anyStill())
        return;
    // A still lead's own mark (on a step, on hum) shows no heart.
    if (stillAt(leads[static_cast<std::size_t>(lead)], at))
        return;
    for (std::size_t c = 0; c < leads.size(); ++c) {
        if (static_cast<int>(c) == lead)
            continue;
        if (Still* s = stillAt(leads[c], at))
            s->shown = true;
    }
}

bool TLeadFault::anyStill() const
{
    return std::any_of(leads.begin(), leads.end(),
                       [](const Lead& lead) { return lead.hasUnderWay || !lead.ended.empty(); });
}

bool TLeadFault::failedNear(int lead, std::int64_t from, std::int64_t to, bool humming) const
{
    if (lead < 0 || lead >= static_cast<int>(leads.size()))
        return false;
    const Lead& own = leads[static_cast<std::size_t>(lead)];
    auto near = [&](const Still& s) {
        return s.shown && (s.hums || !humming) && s.first - reach <= to && from < s.end + reach;
    };
    if (own.hasUnderWay && near(own.underWay))
        return true;
    // Stretches are in order and apart: those ending within reach of `from` on.
    auto it = std::lower_bound(own.ended.begin(), own.ended.end(), from,
                               [&](const Still& s, std::int64_t t) { return s.end + reach <= t; });
    for (; it != own.ended.end() && it->first - reach <= to; ++it)
        if (near(*it))
            return true;
    return false;
}

void TLeadFault::failedLeads(std::int64_t from, std::int64_t to, bool (&failed)[maxLeads], bool humming) const
{
    const int channels = static_cast<int>(leads.size());
    bool every = channels > 0;
    for (int i = 0; i < maxLeads; ++i) {
        failed[i] = i < channels && failedNear(i, from, to, humming);
        every = every && (i >= channels || failed[i]);
    }
    // Three channels all failed clear every entry. With no channels, `every` starts false and
    // every entry is already false.
    if (every)
        std::fill(std::begin(failed), std::end(failed), false);
}

void TLeadFault::forgetBefore(std::int64_t sample)
{
    // A stretch is kept while its reach still touches `sample`. One ending at 700 with reach 250
    // goes once sample exceeds 950.
    for (Lead& lead : leads)
        std::erase_if(lead.ended, [&](const Still& s) { return s.end + reach < sample; });
}
