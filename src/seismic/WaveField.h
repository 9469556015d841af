#ifndef VESK_SEISMIC_WAVEFIELD_H
#define VESK_SEISMIC_WAVEFIELD_H

// One component of a vertically travelling free-field shear motion in a
// horizontally layered soil column over a half-space. It holds the recorded
// motion (time axis, acceleration and displacement, given at the motion
// depth), the soil profile (shear-wave velocity, density, damping ratio and
// thickness per layer, the last entry of each being the half-space's) and,
// after `compute`, the motions at every layer boundary.
//
// Depths are positive downward from the top of the column. Every depth at
// which a motion is wanted becomes a layer boundary first (the layer that
// holds it is split in two of the same material); two depths within 1e-5 m
// are the same boundary. One computation then gives the motions at every
// boundary: the input motion is transformed, multiplied per boundary by the
// ratio of that boundary's transfer value to the motion depth's, and
// transformed back.
//
// Set-up and computing operations return 1 on success and -1 after printing
// what they refused; they leave the wave field as it was, except where a
// comment says otherwise.
#include <complex>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "domain/Domain.h"
#include "seismic/Signal.h"

class RecordIO;

class Channel;
class FEM_ObjectBroker;

namespace seismic {

// A rows x cols table stored row by row in one block.
template <class T>
class Table {
public:
    void reset(int rowCount, int colCount) {
        rows = rowCount;
        cols = colCount;
        values.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), T{});
    }
    void clear() { reset(0, 0); }
    bool empty() const { return rows == 0; }
    int rowCount() const { return rows; }
    int colCount() const { return cols; }
    T* row(int k) { return values.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(cols); }
    const T* row(int k) const { return values.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(cols); }
    T& operator()(int k, int b) { return row(k)[b]; }
    const T& operator()(int k, int b) const { return row(k)[b]; }

private:
    int rows = 0, cols = 0;
    std::vector<T> values;
};

using SeriesTable = Table<double>;
using ComplexTable = Table<Complex>;

// The least length of at least `least` samples that is a product of powers
// of 3, 5 and 7 and, unless `odd`, of 2 (at least once): one the transforms
// take, and plan, quickly.
std::int64_t smoothLength(std::int64_t least, bool odd);

}  // namespace seismic

class WaveField : public seismic::SignalRoutines {
public:
    using Complex = seismic::Complex;

    WaveField();
    explicit WaveField(int tag);

    // A new wave field in the form the domain's store owns.
    static Domain::Owned<WaveField> create(int tag);

    int getTag() const { return tag; }
    void setTag(int newTag) { tag = newTag; }
    int get_Ntime() const { return _Ntime; }
    // The files the record was read from (empty for a record given as
    // numbers, or brought back by a restart record), for the messages.
    const std::string& accelerationRecord() const { return accelerationFileName; }
    const std::string& displacementRecord() const { return displacementFileName; }

    // ------------------------------------------------------------ set-up
    // Reads (time, acceleration) pairs and (time, displacement) pairs, scales
    // the values by their factors (times are not scaled) and stores them.
    int set_motions(const std::string& accelerationFile, const std::string& displacementFile,
                    double accelerationFactor, double displacementFactor);
    // Stores the three series, then checks them: fewer than two samples or a
    // time step that is not positive is refused, with the series kept.
    int set_motions(const std::vector<double>& newTimes, const std::vector<double>& accelerations,
                    const std::vector<double>& displacements);
    // Four columns by rows from the top down: Vs, rho, damping, thickness
    // (none for the half-space), each scaled by its factor.
    int set_soil_profile(const std::string& fileName, double factorVs, double factorRho, double factorDamping,
                         double factorThickness);
    // Five columns: Vs, Vp, rho, damping, thickness; Vp is checked (above
    // Vs sqrt(4/3)) and dropped.
    int set_soil_profile_Vs_and_Vp(const std::string& fileName, double factorVs, double factorVp, double factorRho,
                                   double factorDamping, double factorThickness);
    // Replaces the profile (inserted boundaries are gone) and inserts the
    // motion depth again.
    int set_soil_profile(const std::vector<double>& Vs, const std::vector<double>& rho,
                         const std::vector<double>& damp, const std::vector<double>& thick);
    int set_motion_depth(double depth, double factor);
    // The language's own lines of a motion depth above the soil surface,
    // which its refusals print before naming the statement and the way on.
    static void print_negative_motion_depth_lines(double depth);
    // Adds t seconds of rest before and after the motion: floor(t / dt) zero
    // samples at either end, the given times shifted by t. A negative t is
    // refused; a wave field without a motion is left as it is (-1).
    int set_motion_compensation_time(double t);
    // Makes the depth a layer boundary: 1 inserted, 0 already present within
    // 1e-5, -1 refused (negative depth or no profile). The depth is one
    // whose motions a caller will read: the check of the transform's length
    // weighs the depths asked so (until the profile is given anew).
    int add_compute_depth(double depth);
    // The caller takes the accelerations' double integral (a DRM file's
    // displacements, a DRM load's forces): the check of the transform's
    // length weighs it too, at the depths asked, those weighed before again.
    void integrates_accelerations_twice();

    // ------------------------------------------------------------ computation
    // Motions at every boundary from the input motion given at the motion
    // depth (velocities integrated from the accelerations, displacements
    // transferred). -1, with the tables left as they were, for a profile or a
    // motion that cannot be computed.
    int compute();
    // The same with the input acceleration read as the amplitude of the
    // up-going wave at the motion depth; displacements integrated.
    int compute_upward();
    // Index of the boundary that stands for |depth|; a depth that is not yet a
    // boundary is inserted and the field computed again. -1 (reported once)
    // when the depth cannot be inserted or the field cannot be computed.
    int depth2layer(double depth);
    // Treats the input motion as a rock-outcrop motion: the motion at the
    // motion depth below the free surface of a uniform half-space of the
    // bedrock's material (at that surface for depth 0). Replaces it by the
    // motion that the same incident wave gives at the top of the real
    // half-space, under the layers, and moves the motion depth there: over
    // one layer the surface motion then is the outcrop motion times
    // 1 / (cos kH + i alpha sin kH).
    int deconvolution2bedrock();
    // Whether the layers' transfer can be formed in doubles at the record's
    // frequencies: the up- and down-going amplitudes carried from the
    // surface down to every boundary finite at every bin. Where they pass the
    // largest double, the profile is refused (naming its file, the row of the
    // layer they pass it in, its depth and the frequency) and dropped, so that
    // the field has no soil profile: -1. 1 where the transfer can be formed,
    // or where the field has no profile or motion to form it for. It takes
    // the bins' amplitudes layer by layer, never a table of them.
    int check_transfer();

    // Displacement amplitudes of one harmonic shear wave in the column
    // (velocities Vs, densities rho, damping ratios damp, L entries, the last
    // the half-space's; L - 1 thicknesses) at the tops of the layers, for the
    // n bins of a transform at sampling frequency fs: total(j, b) = U + D,
    // and up(j, b) = U (the up-going amplitude) when `up` is given. The
    // surface starts from U = D = 1; only ratios of values of one bin are
    // meaningful. Bins above n / 2 are the conjugates of their mirror bins.
    // The caller sizes the tables to L x n.
    int wave_propagation(double fs, int n, const std::vector<double>& Vs, const std::vector<double>& rho,
                         const std::vector<double>& damp, const std::vector<double>& thick,
                         seismic::ComplexTable* total, seismic::ComplexTable* up = nullptr) const;

    // ------------------------------------------------------------ results
    // The series or amplitude spectrum at a depth (see depth2layer). Valid
    // until the tables change. Empty, after a message, when there is no
    // result for the depth.
    std::span<const double> get_acc_by_depth(double depth);
    std::span<const double> get_vel_by_depth(double depth);
    std::span<const double> get_dis_by_depth(double depth);
    std::span<const double> get_acc_freq_by_depth(double depth);
    std::span<const double> get_vel_freq_by_depth(double depth);
    std::span<const double> get_dis_freq_by_depth(double depth);
    // `count` values from step `start` on; steps past the end of the record
    // read 0 (the ground at rest). Empty, after a message, when there is no
    // result for the depth.
    std::vector<double> get_acc_by_depth(double depth, std::uint64_t start, std::uint64_t count);
    std::vector<double> get_vel_by_depth(double depth, std::uint64_t start, std::uint64_t count);
    std::vector<double> get_dis_by_depth(double depth, std::uint64_t start, std::uint64_t count);

    // Writes the acceleration, velocity and displacement at |depth| to
    // NAME_at_depth_D_acc.txt, _vel.txt and _dis.txt, D the depth with five
    // significant digits. 1, or -1 when there is no result for the depth or a
    // file could not be written (each reported).
    int write_wave_at_depth(double depth, std::string baseName);

    const std::vector<double>& get_times() const;
    const std::vector<double>& get_freqs() const;

    // Inputs, for inspection.
    const std::vector<double>& get_soil_Vs() const { return soil_Vs; }
    const std::vector<double>& get_soil_rho() const { return soil_rho; }
    const std::vector<double>& get_soil_damp() const { return soil_damp; }
    const std::vector<double>& get_soil_thick() const { return soil_thick; }
    const std::vector<double>& get_soil_depth() const { return soil_depth; }
    const std::vector<double>& get_input_acc() const { return input_acc; }
    const std::vector<double>& get_input_dis() const { return input_dis; }
    double get_motion_depth() const { return motion_depth; }
    double get_time_step() const { return _time_step; }
    double get_end_time() const { return end_time; }
    double get_sampling_frequency() const { return sampling_frequency; }
    // Number of rows of the result tables (0 before the first computation).
    int get_result_rows() const { return acc_by_depth.rowCount(); }

    // ------------------------------------------------------------ signal routines
    // (the others are those of seismic::SignalRoutines)
    // Also keeps the frequencies in `freqs`.
    std::pair<std::vector<double>, std::vector<double>> time2freq(double dt, const std::vector<double>& s);

    // ------------------------------------------------------------ restart
    // The inputs only: six scalars, eight sizes, then the eight sequences
    // (soil_Vs, soil_rho, soil_damp, soil_thick, soil_depth, times,
    // input_acc, input_dis); empty sequences go as empty vectors. The results
    // are computed again by the owner after a receive. 0, or negative after
    // a message; a refused record leaves the field as it was.
    int sendSelf(int commitTag, Channel& channel);
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker);
    // The record, walked in either direction.
    void record(RecordIO& r);

private:
    std::string accelerationFileName, displacementFileName;
    // The profile of the velocity columns given (Vs, and Vp where the file
    // has it: checked, not kept).
    // `source` names the file and its rows' lines in the refusals.
    int set_checked_profile(const std::vector<const std::vector<double>*>& velocities, const std::vector<double>& rho,
                            const std::vector<double>& damp, const std::vector<double>& thick,
                            const seismic::ProfileSource* source = nullptr);
    // Makes the depth a boundary (add_compute_depth without taking it for a
    // depth asked).
    int insertBoundary(double depth);
    // compute (total motion at the motion depth as reference) or
    // compute_upward (its up-going wave).
    int computeMotions(bool upward);
    // The walk of wave_propagation down the layers: the up- and down-going
    // amplitudes at the top of layer j (j = 0 the surface), bins 0 .. n/2,
    // handed to `atLayer`(j, U, D) in turn, until it returns false.
    // The transfer of the field's profile with the damping ratios `damp`
    // at the bins 0 .. n/2 alone (those the real transforms take): L rows of
    // n/2 + 1 values, T total and `up` up-going.
    void oneSidedTransfer(const std::vector<double>& damp, seismic::ComplexTable& T,
                          seismic::ComplexTable* up) const;
    template <class AtLayer>
    void propagate(double fs, int n, const std::vector<double>& Vs, const std::vector<double>& rho,
                   const std::vector<double>& damp, const std::vector<double>& thick, AtLayer&& atLayer) const;
    // The same walk at the circular frequencies `omega`, any of them (taken
    // by value: the walk's own copy, which the stores into the
    // amplitudes cannot alias).
    template <class AtLayer>
    void propagateAt(std::vector<double> omega, const std::vector<double>& Vs, const std::vector<double>& rho,
                     const std::vector<double>& damp, const std::vector<double>& thick, AtLayer&& atLayer) const;
    // The transfer of the field's profile with the damping ratios `damp` at
    // the circular frequencies `omega`: L rows of omega.size() values.
    void transferAt(const std::vector<double>& damp, const std::vector<double>& omega, seismic::ComplexTable& T,
                    seismic::ComplexTable* up) const;
    // 2 pi f of the bins 0 .. n/2 of the record's transform.
    std::vector<double> binFrequencies() const;
    // The three profile checks of a computation (messages of `compute`).
    int checkProfile() const;
    // A computation needs at least two samples, a positive time step and
    // series of equal length.
    int checkMotion(const char* operation) const;
    // The boundary within 1e-5 of |depth|, or -1.
    int findBoundary(double depth) const;
    // The boundary of the motion depth: the one within 1e-5, else the first
    // deeper one; -1 (reported) when the motion lies below every boundary.
    int motionRow(const char* operation) const;
    // Per bin 0 .. n/2: 1 / reference, or 0 (reported with the bin's
    // frequency) where the reference value is zero.
    std::vector<Complex> inverseReference(const Complex* reference, int bins, const char* operation) const;
    std::span<const double> rowAtDepth(seismic::SeriesTable& table, double depth, const char* accessor);
    std::vector<double> windowAtDepth(seismic::SeriesTable& table, double depth, std::uint64_t start,
                                      std::uint64_t count, const char* accessor);
    // A frequency at which the transfer from the record as its statement
    // gave it passes the bound: at (fractional) bin `bin` of the record's
    // transform, `times` its largest modulus over the boundaries, `content`
    // the record's amplitude there (at a frequency between two bins, the
    // larger of theirs); `between` for a peak of the transfer between two
    // bins, `outside` for one outside the record's band.
    struct Amplified {
        double bin, times, content;
        bool between, outside;
    };
    // What the record holds: the moduli of its transform as given, bins
    // 0 .. n/2, its largest (the mean, bin 0, left out) and its band.
    struct RecordContent {
        std::vector<double> modulus;
        double largest = 0.0;
        int low = -1, high = -1;
    };
    // Warns, once for the field, where the transfer from the record as its
    // statement gave it (`amplification`, its largest modulus over the
    // boundaries per bin) passes 1e3 at a frequency the record holds (see
    // amplifiedFrequencies), naming the frequencies and the least damping
    // that keeps it below.
    void warnIfIllConditioned(const std::vector<double>& amplification, const RecordContent& record, int m,
                              bool upward);
    // How far the motions at the boundaries `rows` move where the record's
    // transform is longer: the largest change over the samples written, of
    // any of those boundaries' accelerations, velocities (integrated as the
    // computation integrates them) and displacements (the record `dis`
    // carried by the transfer, or integrated upward), each as a part of
    // its own peak (infinite where not finite), and where it is. `acc` and
    // `dis` are the record as its statement gave it (an outcrop record
    // before the deconvolution), with any quiet time.
    struct WindowChange {
        double share = 0.0;
        int row = -1;
        int series = 0;  // 0 acceleration, 1 velocity, 2 displacement, 3 the acceleration's double integral
    };
    // `written`: the record is the field's, whose motions the tables hold.
    WindowChange windowChange(const std::vector<double>& acc, const std::vector<double>& dis, int m, bool upward,
                              const std::vector<int>& rows, bool written) const;
    // Warns, once for the field, where the motions written at the boundaries
    // `fresh` (those asked since the last check) depend on the length of the
    // record's transform (a column that rings on past its end wraps its ring
    // into the record's start), naming the least add_compensation_time under
    // which the motions at every boundary asked (`all`) do not, or what the
    // search for one saw. Rows asked after a warning that named a time are
    // weighed under that time, and where it does not hold them they are
    // told in a warning of their own, naming a time that holds every row
    // asked.
    void warnIfWindowBound(int m, bool upward, const std::vector<int>& fresh, const std::vector<int>& all);
    // The frequencies at which the computation divides the record, weighed
    // with what the record holds there: every bin 0 .. n/2 of its transform
    // and the transfer's peaks between two bins (where it takes the values
    // of whatever bins lie nearby, which move with the record's length). Told
    // where the transfer (of the profile with the damping ratios `damp`)
    // passes 1e3 within the record's band, and outside it where the record's
    // amplitude, so amplified, is at least what the bound makes of the
    // band's edge. `grid` is the amplification per bin where the caller has
    // it (empty: computed here). In order of frequency.
    std::vector<Amplified> amplifiedFrequencies(const std::vector<double>& damp, int m, bool upward,
                                                const std::vector<double>& grid, const RecordContent& record) const;
    // The largest modulus over the boundaries of the transfer from the record
    // as given, at the circular frequencies `omega`, of the profile with the
    // damping ratios `damp`; without bound where the reference is zero.
    std::vector<double> amplificationAt(const std::vector<double>& damp, int m, bool upward,
                                        const std::vector<double>& omega) const;
    // The transfer the computation applies from the record as its statement
    // gave it to boundary j is T(j, i) times these factors per circular
    // frequency omega[i] (T, and Up for an outcrop record or upward, the
    // profile's tables with the damping ratios `damp` at those frequencies;
    // `inverse` the computation's 1 / reference): `inverse` itself for a
    // record within the soil.
    // Tm and Upm are the rows of the motion depth.
    std::vector<Complex> fromRecord(const std::vector<double>& damp, const Complex* Tm, const Complex* Upm,
                                    const std::vector<Complex>& inverse, bool upward,
                                    const std::vector<double>& omega) const;
    // fromRecord's factor at one frequency (Vrock the bedrock's complex
    // velocity with the damping ratios given).
    Complex recordFactor(const Complex& Tm, const Complex& Upm, const Complex& inverse, double omega,
                         const Complex& Vrock, bool upward) const;
    void resetFreqs(int n);
    // 2 pi f of bin b of an n-sample transform at sampling frequency fs,
    // with the member pi.
    double circularFrequency(int b, int n, double fs) const;

    double pi = 3.14159265359;
    double dbl_min = 2.2250738585072014e-308;
    int tag = 0;
    std::vector<double> soil_Vs, soil_rho, soil_damp, soil_thick, soil_depth;
    // The soil profile file last given, for the message of a command that
    // needs the profile it did not give.
    seismic::ProfileSource profileGiven;
    // The boundaries of the profile as it was given, before any depth was
    // inserted: the rows of its file.
    std::vector<double> givenDepths;
    std::vector<double> times, input_acc, input_dis;
    double _time_step = 0.0;
    double motion_depth = 0.0;
    double end_time = 0.0;
    double sampling_frequency = 0.0;
    int _Ntime = 0;
    seismic::SeriesTable acc_by_depth, vel_by_depth, dis_by_depth;
    std::vector<double> freqs;
    seismic::SeriesTable acc_freq_by_depth, vel_freq_by_depth, dis_freq_by_depth;
    // A boundary was inserted, or an input replaced, after the last
    // computation: the rows no longer match the boundaries.
    bool resultsStale = false;
    // The ill-conditioned transfer was warned about.
    bool conditioningWarned = false;
    // A field brought back by a restart record is not asked whether its
    // motions depend on the length of the record's transform (the run that
    // wrote the record was): windowChecked. Whether the field warned so
    // (once for the field) and the time it named (negative where none); the
    // depths its callers asked motions at (each once, in the order asked)
    // and how many of them were weighed; the zeros the compensation time put
    // at each end of the record (with that time).
    bool windowChecked = false;
    bool windowWarned = false;
    double windowNamed = -1.0;
    std::vector<double> askedDepths;
    std::size_t windowAsked = 0;
    bool doubleIntegralTaken = false;
    int compensationSteps = 0;
    double compensationTime = 0.0;
    // How the statement gave the record: as the motion at the motion depth,
    // or (outcropRecord, after deconvolution2bedrock replaced it by the
    // motion at the top of the half-space) as the motion of outcropping
    // bedrock outcropDepth below its free surface, whose transform of
    // givenBandSamples samples held `given`. The warning of an
    // ill-conditioned transfer weighs the transfer from the record as given.
    bool outcropRecord = false;
    double outcropDepth = 0.0;
    RecordContent given;
    int givenBandSamples = 0;
    // An outcrop record's series as its statement gave them (with any quiet
    // time), before the deconvolution replaced them: the check of the
    // transform's length carries them through the whole transfer.
    std::vector<double> givenAcc, givenDis;
};

#endif
