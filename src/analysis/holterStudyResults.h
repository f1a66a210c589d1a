#pragma once
// The analysis run of a study: the model keeps the registered analyses and
// the results flag, the engine that fills them lives here.
class IHolterAnalyzerObserver;
class THolterStudy;

namespace holter {

// Runs every analysis registered on the study, in name order, over its beats
// in one pass, then marks the results current and notifies the study's
// observers. After a beat edit only the hours holding the changed beats are
// passed again, with the results of a whole pass. progress may be null. An error of an analysis reaches the
// caller and leaves the results stale, with nobody notified.
void updateResults(THolterStudy& study, IHolterAnalyzerObserver* progress);

} // namespace holter
