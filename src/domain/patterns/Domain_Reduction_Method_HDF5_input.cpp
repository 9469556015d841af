/*
 * Supplies free-field motions from a file to the DRM force computation and checks that the file's
 * two motion datasets agree. initialMotion gives a node's starting displacement and velocity, and
 * nodeAccelerations reads a stretch of its accelerations into the shared buffer. checkLoads passes
 * once over both datasets, integrating the accelerations block by block with the same
 * startVelocity as initialMotion, and collects the acceleration peaks of each time on the way.
 * Doubtful data leads to warnings, while a failed read makes these methods return false.
 */
#include "domain/patterns/Domain_Reduction_Method_HDF5_input.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "domain/ClassRegistry.h"
#include "domain/Gravity.h"

VESK_REGISTER(LoadPattern, Domain_Reduction_Method_HDF5_input, 310000);

namespace {
// Positions in the dataset list given to the constructor; the two orders must stay the same, or
// displacements would be read as accelerations.
enum { displacements = 0, accelerations = 1 };
}

Domain_Reduction_Method_HDF5_input::Domain_Reduction_Method_HDF5_input()
    : Domain_Reduction_Method_HDF5_input(0, std::string(), 1.0)
{
}

Domain_Reduction_Method_HDF5_input::Domain_Reduction_Method_HDF5_input(int tag, std::string HDF5filename,
                                                                       double cFactor)
    : DRMMotionPattern(tag, Domain_Reduction_Method_HDF5_input::classTag, std::move(HDF5filename), cFactor,
                       {"Displacements", "Accelerations"}, accelerations)
{
}

LoadPattern* Domain_Reduction_Method_HDF5_input::getCopy()
{
    return new Domain_Reduction_Method_HDF5_input(getTag(), HDF5filename, cFactor);
}

bool Domain_Reduction_Method_HDF5_input::nodeAccelerations(int nodeTag, int, int first, int count)
{
    if (!readNodeBlock(accelerations, nodeTag, nodetag2row.at(nodeTag), first, count))
        return false;
    constexpr double g = unitOfG;
    // Searches x over the whole stretch, then y, then z, and stops at the first value above the
    // limit, so the one reported need be neither the earliest nor the largest. The buffer itself
    // stays unscaled; cFactor enters the comparison alone.
    for (int d = 0; d < 3 && !warnedAbove3g; ++d)
        for (int s = 0; s < count && !warnedAbove3g; ++s) {
            const double a = std::fabs(cFactor * buffer[d * windowLength + s]);
            // With cFactor 2, a stored 1.4 g counts as 2.8 g and passes, while 1.6 g counts as 3.2
            // g and is reported. A NaN compares false and is passed over.
            if (!(a > 3.0 * g))
                continue;
            warnedAbove3g = true;
            std::cerr << "WARNING: DRM load No " << getTag() << ": the free-field acceleration of \"" << HDF5filename
                      << "\" (times scale_factor " << cFactor << ") reaches " << a << " m/s^2 (" << a / g
                      << " g) at node " << nodeTag << " along " << "xyz"[d] << ", t = " << Times[first + s]
                      << " s: above 3 g. Check the units the file was written in (accelerations in m/s^2, "
                         "displacements in m) and the scale_factor."
                      << std::endl;
        }
    return true;
}

bool Domain_Reduction_Method_HDF5_input::initialMotion(int nodeTag, int, double u0[3], double v0[3])
{
    // The first two stored displacements and accelerations: the ground
    // starts at the first displacement, at the velocity that carries it to
    // the second (a record that starts at rest gives 0, one that is already
    // moving, as a harmonic wave is, its velocity).
    const int row = nodetag2row.at(nodeTag);
    // Both reads land in the same buffer, so the displacements are copied out before the
    // accelerations overwrite them. Two stored times are needed, and the results are not scaled by
    // cFactor.
    double u[3][2], a[3][2];
    if (!readNodeBlock(displacements, nodeTag, row, 0, 2))
        return false;
    for (int d = 0; d < 3; ++d)
        for (int s = 0; s < 2; ++s)
            u[d][s] = buffer[d * windowLength + s];
    if (!readNodeBlock(accelerations, nodeTag, row, 0, 2))
        return false;
    for (int d = 0; d < 3; ++d)
        for (int s = 0; s < 2; ++s)
            a[d][s] = buffer[d * windowLength + s];
    for (int d = 0; d < 3; ++d) {
        u0[d] = u[d][0];
        v0[d] = startVelocity(Times[0], Times[1], u[d][0], u[d][1], a[d][0], a[d][1]);
    }
    return true;
}

bool Domain_Reduction_Method_HDF5_input::checkLoads()
{
    // Each row (a node's direction) in the order of the stored times: the
    // double integral of its accelerations, from the first displacement at
    // the velocity that carries it to the second (as the forces take it),
    // and how far the stored displacements depart from it.
    struct Row {
        // State carried from one block to the next: a block may hold just part of a row's times,
        // and the integration has to go on where the last block left it.
        double integral = 0.0, velocity = 0.0, acceleration = 0.0, first = 0.0;
        double peakStored = 0.0, peakIntegral = 0.0, largest = 0.0, squares = 0.0;
    };
    // Three rows per listed node: row 7 is direction y (7 % 3 = 1) of listedNodes[2] (7 / 3 = 2).
    std::vector<Row> rows(3 * static_cast<std::size_t>(NDRM_points));
    const double* times = Times.getData();
    // A free field at rest at 0 everywhere gives no force.
    bool moves = false;
    // The accelerations' peaks of each time (motionPeaks), taken as they pass.
    peaksOfMotion.assign(static_cast<std::size_t>(NumSteps), 0.0);
    const bool read = scanLoads({displacements, accelerations}, [&](const LoadBlock& block) {
        const std::size_t columns = static_cast<std::size_t>(block.columns);
        for (int i = 0; i < block.rows; ++i) {
            Row& row = rows[static_cast<std::size_t>(block.firstRow + i)];
            const double* stored = block.values[0] + static_cast<std::size_t>(i) * columns;
            const double* acceleration = block.values[1] + static_cast<std::size_t>(i) * columns;
            double* peaks = peaksOfMotion.data() + block.firstColumn;
            // The largest magnitude over the rows at each time, in the file's own values without
            // cFactor.
            for (std::size_t j = 0; j < columns; ++j)
                peaks[j] = std::max(peaks[j], std::fabs(acceleration[j]));
            std::size_t s = 0;
            if (block.firstColumn == 0) {
                // The first time: the integral starts at the stored displacement.
                row.integral = row.first = stored[0];
                row.acceleration = acceleration[0];
                s = 1;
            }
            // The start velocity needs the second time, which may come in a later block. In a
            // first block of 50 columns s is 1 and the velocity is set at once; in a first block
            // of 1 column it waits for the block with firstColumn 1, where s is 0 and row.first
            // and row.acceleration still hold the first time's values.
            if (block.firstColumn + static_cast<int>(s) == 1 && s < columns)
                row.velocity =
                    startVelocity(times[0], times[1], row.first, stored[s], row.acceleration, acceleration[s]);
            double u = row.integral, v = row.velocity, previous = row.acceleration;
            double peakStored = row.peakStored, peakIntegral = std::max(row.peakIntegral, std::fabs(u));
            double largest = row.largest, squares = row.squares;
            bool nonZero = block.firstColumn == 0 && (stored[0] != 0.0 || acceleration[0] != 0.0);
            if (block.firstColumn == 0)
                peakStored = std::max(peakStored, std::fabs(stored[0]));
            // Points into the whole time array, so the step across a block's edge is right: in a
            // block that starts at column 50, the first step is times[50] - times[49].
            const double* time = times + block.firstColumn;
            for (; s < columns; ++s) {
                const double a = acceleration[s], stored_u = stored[s];
                // Advances u and v from the previous time to this one, using the accelerations at
                // both ends; previous may change only afterwards.
                stepFreeField(time[s] - time[s - 1], previous, a, u, v);
                previous = a;
                nonZero |= (stored_u != 0.0) | (a != 0.0);
                peakStored = std::max(peakStored, std::fabs(stored_u));
                peakIntegral = std::max(peakIntegral, std::fabs(u));
                // Taken after the step, so that both displacements belong to the same time. The
                // first time adds nothing, since the integral starts at the stored value.
                const double difference = stored_u - u;
                largest = std::max(largest, std::fabs(difference));
                squares += difference * difference;
            }
            // Without this the row's next block would start again from old values.
            row.integral = u;
            row.velocity = v;
            row.acceleration = previous;
            row.peakStored = peakStored;
            row.peakIntegral = peakIntegral;
            row.largest = largest;
            row.squares = squares;
            moves = moves || nonZero;
        }
        return true;
    });
    if (!read)
        return false;

    // The node and direction whose stored displacement departs most from the
    // double integral of its acceleration, against the larger of their peaks.
    struct Worst {
        double share = 0.0, rms = 0.0, peakStored = 0.0, peakIntegral = 0.0;
        int node = 0, direction = 0;
    } worst;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const double peak = std::max(row.peakStored, row.peakIntegral);
        // A row that stays at 0 has no peak to divide by and is skipped. On equal shares the
        // earlier row is kept.
        if (!(peak > 0.0) || row.largest / peak <= worst.share)
            continue;
        // With peaks of 0.10 stored and 0.08 integrated and a largest difference of 0.02, the
        // share is 0.02 / 0.10 = 0.2, reported as 20%. The RMS is divided by the same peak.
        worst = {row.largest / peak, std::sqrt(row.squares / NumSteps) / peak, row.peakStored, row.peakIntegral,
                 listedNodes[r / 3], static_cast<int>(r % 3)};
    }
    // A mismatch is reported but does not fail the check, and one message covers the worst row.
    if (worst.share > 0.05) {
        std::ostringstream s;
        s << "WARNING: the \"Displacements\" of \"" << HDF5filename
          << "\" are not the double integral of its \"Accelerations\" (from the first displacement, at the velocity "
             "that carries it to the second): at "
             "DRM node "
          << worst.node << ", direction " << "xyz"[worst.direction] << ", they differ by up to "
          << 100.0 * worst.share << "% of the larger peak (" << 100.0 * worst.rms << "% RMS; peaks "
          << worst.peakStored << " and " << worst.peakIntegral
          << "). The DRM forces take the accelerations and their double integral, one pair at every step of the "
             "analysis; check that both datasets belong to one motion, in the model's units.";
        std::cerr << messageHead() << " - " << s.str() << std::endl;
    }
    if (!moves)
        warnOfNoLoad("\"Accelerations\" and \"Displacements\"");
    // Set after a complete scan; when the read fails, the method has returned before this and the
    // partly filled peaks are not marked as made.
    peaksOfMotionMade = true;
    return true;
}
