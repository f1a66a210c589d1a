#pragma once
// QRS detection on the modulus maxima of the four-scale wavelet transform,
// with the delineation of P, QRS and T of every accepted beat.
#include "processing/ecgWaveletTransform.h"
#include "processing/filterWindow.h"
#include "processing/qrsDetector.h"
#include "processing/rrAverages.h"

#include <array>
#include <cassert>
#include <memory>
#include <vector>

template <typename T>
class TWaveletQRSDetector : public TQRSDetector {
public:
    struct Parameters {
        double searchRadius;     // seconds a maximum is followed to the next finer scale
        double redundancyRadius; // seconds within which weaker same-sign maxima go
    };
    static const Parameters defaultParameters;

    // The lead's marks of modulus maxima for the previous, current and next
    // block; indices are block-relative (-n .. 2n-1).
    class TMarker {
    public:
        explicit TMarker(int size);
        int get(int i) const;
        void set(int i, int mark);
        // previous <- current <- next <- cleared previous
        void rotate();
        // The marks -size .. 2 * size - 1 in a row: mark i at row()[i + size].
        int* row() { return storage.data(); }

        int size;

    private:
        std::vector<int> storage;
    };

    struct LeadState {
        std::unique_ptr<TMarker> marker;
        double rate = 0.0;
        double period = 0.0;
        int resolutionBits = 0;
        int blockSize = 0;
        int blockSamples = 0; // of the recording in the current block: fewer in the last
        double searchRadius = 0.0;
        double redundancyRadius = 0.0;
        // The mean RR the lead goes by: 0.75 s until it has learnt its
        // rhythm's (from its intervals).
        double meanRR = 0.75;
        TRRAverages intervals;
        // The steepest slope (|W2|) of the last accepted QRS.
        double lastSlope = 0.0;
        bool pending = false;
        int pendingIndex = 0;
        bool hasLastR = false;
        int lastR = 0;
        // The next beat's P wave (or none) as the last beat delineated
        // found it; that beat's own when it comes to be delineated.
        bool hasNextP = false;
        BeatData nextP;
        // The thresholds of the last block with signal: a beat handed on at
        // a flat block is delineated by them.
        double signalThresholds[4] = {};
        // W2 .. W4 over a beat's span where it crosses a block's edge.
        std::vector<double> spanCopies[3];
    };

    // Read access to one scale of the current lead at block-relative index
    // i: the previous block for -n <= i < 0, the current one for 0 <= i < n,
    // the next one for n <= i < 2n; 0 elsewhere or where a block is missing.
    struct ScaleView {
        const double* previous = nullptr;
        const double* current = nullptr;
        const double* next = nullptr;
        int n = 0;
        double operator()(int i) const
        {
            if (i < 0)
                return i >= -n && previous ? previous[i + n] : 0.0;
            if (i < n)
                return current ? current[i] : 0.0;
            return i < 2 * n && next ? next[i - n] : 0.0;
        }
    };
    // W1 .. W4, scales 2^1 .. 2^4
    using Scales = std::array<ScaleView, 4>;

    // A ScaleView's values over a span, read from one stretch of memory
    // (at[i - origin]) with no test of which block i falls in: the reader
    // never goes beyond the span.
    struct SpanView {
        const double* at = nullptr;
        int origin = 0;
        int size = 0;
        double operator()(int i) const
        {
            assert(i - origin >= 0 && i - origin < size);
            return at[i - origin];
        }
    };
    // w over lo .. hi: the block holding all of it, else a copy in `copy`.
    static SpanView spanOf(const ScaleView& w, int lo, int hi, std::vector<double>& copy);

    // A mark the line search sets: block-relative index and sign, in the
    // order the search sets them.
    struct LineMark {
        int index;
        int sign;
    };
    // The start of a block's detection, made apart (findLines) so that
    // another thread may go on with it: the block's thresholds and the
    // marks of its first line search.
    struct FirstSearch {
        bool flat = false;
        double thresholds[4] = {};
        std::vector<LineMark> lines;
    };

    // A beat found and not yet delineated: its R wave, the next one and the
    // mean RR as the detection had them when it accepted the next.
    struct Delineation {
        int r;
        int next;
        double meanRR;
    };

    explicit TWaveletQRSDetector(TECGWaveletTransform<T>* transform);
    ~TWaveletQRSDetector() override;

    void start(TSignal* signal, double startTime, double endTime, int lead) override;
    void finish() override;
    int detectBlock(int lead, int block, BeatData* out) override;
    TSignal* getCombinedSignal() override;
    void readCombined(int channel, int start, int count, double* out) override;
    // The start of detectBlock alone, on scales the caller holds (blocks
    // block - 1 .. block + 1 of the lead, as detectBlock borrows them).
    void findLines(int lead, int block, const Scales& w, FirstSearch& out);
    // The delineation of detectBlock on scales the caller holds, of the
    // beats findBeats found there going on from `first` (findLines on the
    // same scales); called for every block in order.
    int delineateScales(int lead, const Scales& w, const FirstSearch& first, const std::vector<Delineation>& beats,
                        BeatData* out);

    static void initLeadState(LeadState& state, TSignal* signal, const Parameters& parameters);
    static void freeLeadState(LeadState& state);

    // Finds the R waves of one block of one lead and reports (delineated)
    // every beat whose successor was found; returns their number. first:
    // the block's start made beforehand (findLines), or null.
    static int detectQRS(LeadState& state, const Scales& w, BeatData* out, const FirstSearch* first = nullptr);
    // detectQRS without the delineation: the beats to delineate, in order.
    static void findBeats(LeadState& state, const Scales& w, const double thresholds[4], bool flat,
                          const FirstSearch* first, std::vector<Delineation>& beats);
    // The delineation of detectQRS, of the beats findBeats gave for the same
    // block; its state (the next beat's P wave) is the lead state's own.
    static int delineateBeats(LeadState& state, const Scales& w, const double thresholds[4], bool flat,
                              const std::vector<Delineation>& beats, BeatData* out);
    // thresholds: scales 2^2, 2^3, 2^4
    static void markMaxima(LeadState& state, const ScaleView& w2, const ScaleView& w3, const ScaleView& w4,
                           const double thresholds[3], int from, int to);
    // thresholds: scales 2^2, 2^3, 2^4; marks only, no marks removed
    static void markLines(LeadState& state, const ScaleView& w2, const ScaleView& w3, const ScaleView& w4,
                          const double thresholds[3], int from, int to);
    // Clear the marks among from .. to with no opposite-sign mark close by,
    // and those with a stronger same-sign mark close by.
    static void removeIsolated(LeadState& state, int from, int to);
    static void removeRedundant(LeadState& state, const ScaleView& w3, int from, int to);
    // How far from its scale-2^4 maximum a line may set its mark.
    static int lineReach(const LeadState& state);
    // thresholds: scales 2^1 .. 2^4
    static BeatData delineateBeat(LeadState& state, const Scales& w, const double thresholds[4], int r, int next,
                                  double meanRR);

private:
    // qrs: what delineateQrs found at r on the same scales and thresholds,
    // or null; nextQrs, when given, takes what it finds at next.
    static BeatData delineateBeat(LeadState& state, const Scales& w, const double thresholds[4], int r, int next,
                                  double meanRR, const BeatData* qrs, BeatData* nextQrs);
    // delineateBeat on W2 .. W4 as given.
    template <typename View>
    static BeatData delineateOn(LeadState& state, const View& w2, const View& w3, const View& w4,
                                const double thresholds[4], int r, int next, double meanRR, const BeatData* qrs,
                                BeatData* nextQrs);
    void releaseWindows();
    // Borrows blocks block - 1 .. block + 1 of every scale of the lead into
    // the windows and sets the lead's samples in the block.
    Scales borrowScales(int lead, int block);
    // The block's thresholds, scales 2^1 .. 2^4; true when the block is flat.
    static bool blockThresholds(const LeadState& state, const Scales& w, double thr[4]);

    TECGWaveletTransform<T>* transform;
    std::unique_ptr<TFilterWindow<double>> windows[4];
    LeadState leads[maxLeads];
    Parameters parameters;
};
