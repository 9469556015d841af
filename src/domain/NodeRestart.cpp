// The node's restart record and its copy for the Domain.
//
// Record: an ID of 20 (the header below), then, each under its condition,
// the coordinates, the committed displacement, velocity and acceleration, the
// mass divided by the subdomain count, R, the unbalanced load and its
// committed copy, the input-energy vector, the reaction, the DOF group's
// equation numbers, an ID of 1 with the size of the subdomain list, the
// subdomain list, the locations, a Vector of 1 with the damping
// coefficient and, for a node with penalty springs (status 0), a Vector of n
// with their stiffnesses.
// Header: [0] tag, [1] DOF count n, [2..6] 0 when the node holds
// displacements, velocities, accelerations, a mass, an unbalanced load (1
// when not), [7] coordinate count, [8] 0 with a committed unbalanced load,
// [9] 0 with an energy vector, [10] the polynomial-chaos term count, [11] the
// nodal mass and stiffness status plus 1 (0: the status of a plain node),
// [12] 0 with R, [13] R's column
// count, [14] 1 with a DOF group, [15] its tag, [16] its equation count,
// [17] 1 with a reaction, [18] location count, [19] DRM status.

#include <iostream>
#include <string>

#include "domain/Channel.h"
#include "domain/Node.h"
#include "domain/NodeExtras.h"

namespace {

enum DispView { kTrial = 0, kCommit = 1 };

enum Entry {
    eTag = 0, eNumDOF = 1, eNoDisp = 2, eNoVel = 3, eNoAccel = 4, eNoMass = 5, eNoUnbal = 6, eNumCrds = 7,
    eNoCommitUnbal = 8, eNoEnergy = 9, ePCTerms = 10, eStatus = 11, eNoR = 12, eColsR = 13, eHasGroup = 14, eGroupTag = 15,
    eGroupEqns = 16, eHasReaction = 17, eNumLocations = 18, eDRM = 19, headerSize = 20
};

// The number of subdomains that share the node: entries equal to 1 from the
// second entry on; 1 when there is none.
int subdomainCount(const ID& subdomains) {
    int d = 0;
    for (int i = 1; i < subdomains.size(); ++i)
        if (subdomains(i) == 1) ++d;
    return d == 0 ? 1 : d;
}

}  // namespace

// Sending writes the node's state; receiving reads every item into values of
// its own, sized from the header, and the node takes them only once the
// whole record was read, so that a refused record leaves it as it was.
void Node::record(RecordIO& r) {
    const bool sending = r.sending();
    auto failing = [&](const char* sent, const char* received) -> RecordIO& {
        return r.failingWith(sending ? sent : received);
    };

    int header[headerSize] = {};
    const Matrix* heldR = extra ? extra->R.get() : nullptr;
    const std::vector<int>& held = get_locations();
    if (sending) {
        header[eTag] = getTag();
        header[eNumDOF] = numberDOF;
        header[eNoDisp] = disp.exists() ? 0 : 1;
        // A node with displacements records velocities and accelerations
        // too, zeros where it holds none (a node of a static analysis): its
        // record is the one it had when every solved step made them.
        header[eNoVel] = vel.exists() || disp.exists() ? 0 : 1;
        header[eNoAccel] = accel.exists() || disp.exists() ? 0 : 1;
        header[eNoMass] = hasMass ? 0 : 1;
        // A node asked for its unbalanced load while it held none records
        // zeros: its record is the one such a request made before.
        header[eNoUnbal] = unbalLoad || unbalanceAsked ? 0 : 1;
        header[eNumCrds] = coordinates.size();
        header[eNoCommitUnbal] = commitUnbalLoad || committedZeros ? 0 : 1;
        header[eNoEnergy] = hasEnergyVector ? 0 : 1;
        header[eNoR] = heldR ? 0 : 1;
        header[eColsR] = heldR ? heldR->columnCount() : 0;
        // A group given without its equations is recorded as a group of none.
        header[eHasGroup] = theDOF_Group != nullptr ? 1 : 0;
        header[eGroupTag] = theDOF_Group != nullptr ? theDOF_GroupTag : 0;
        header[eGroupEqns] =
            theDOF_Group != nullptr && theDOF_GroupEquations != nullptr ? theDOF_GroupEquations->size() : 0;
        header[eHasReaction] = reaction ? 1 : 0;
        header[eNumLocations] = static_cast<int>(held.size());
        header[eDRM] = DRMNodeStatus ? 1 : 0;
        header[ePCTerms] = polynomialChaosTerms;
        header[eStatus] = nodalMassStiffnessStatus + 1;
    }
    failing(" Node::sendSelf() - failed to send ID data\n", "Node::receiveSelf() - failed to receive ID data\n")
        .ints(header);
    if (!r.ok()) return;
    auto has = [&](int entry) { return header[entry] == 0; };
    const int n = header[eNumDOF];
    const int colsR = header[eColsR];
    if (!sending) {
        // The header sizes everything that follows: refuse counts that are
        // negative or larger than the rest of the record (an n x n mass and
        // the columns of R only when the record holds them: a node of many
        // polynomial-chaos DOFs has no mass).
        Channel& channel = r.channel();
        const bool sizesOk = n >= 0 && header[eNumCrds] >= 0 && colsR >= 0 && header[eGroupEqns] >= 0 &&
                             header[eNumLocations] >= 0 && (!has(eNoMass) || channel.canHoldDoubles(n, n)) &&
                             (!has(eNoR) || channel.canHoldDoubles(n, colsR)) &&
                             channel.canHoldDoubles(header[eNumCrds]);
        if (!sizesOk) {
            const std::string fault = "Error: (restart model using file) the record of node " + std::to_string(header[eTag]) +
                                      " announces sizes it cannot hold: " + std::to_string(n) + " DOFs, " +
                                      std::to_string(header[eNumCrds]) + " coordinates, " + std::to_string(colsR) +
                                      " columns of R: the record is damaged; write the file again (save model) "
                                      "or read another\n";
            r.refuse(fault.c_str());
            return;
        }
        // Each mark of the header holds one of the values a node writes: the
        // presence marks 0 or 1, the mass and stiffness status -1 to 2 (written
        // plus 1), the polynomial-chaos term count 0 or a divisor of the DOF
        // count. Any other value is a damaged record, which the analysis would
        // otherwise meet only at its first step.
        const struct {
            int entry;
            int low, high;
            const char* what;
        } marks[] = {{eNoDisp, 0, 1, "displacement mark"},
                     {eNoVel, 0, 1, "velocity mark"},
                     {eNoAccel, 0, 1, "acceleration mark"},
                     {eNoMass, 0, 1, "mass mark"},
                     {eNoUnbal, 0, 1, "unbalanced load mark"},
                     {eNoCommitUnbal, 0, 1, "committed unbalanced load mark"},
                     {eNoEnergy, 0, 1, "input energy mark"},
                     {ePCTerms, 0, n, "polynomial-chaos term count"},
                     {eStatus, -1, 2, "mass and stiffness status"},
                     {eNoR, 0, 1, "influence matrix mark"},
                     {eHasGroup, 0, 1, "DOF group mark"},
                     {eHasReaction, 0, 1, "reaction mark"},
                     {eDRM, 0, 1, "DRM status"}};
        for (const auto& mark : marks) {
            const int value = mark.entry == eStatus ? header[eStatus] - 1 : header[mark.entry];
            const bool inRange = value >= mark.low && value <= mark.high &&
                                 (mark.entry != ePCTerms || value == 0 || n % value == 0);
            if (!inRange) {
                const std::string fault = "Error: (restart model using file) the record of node " + std::to_string(header[eTag]) +
                                          " holds " + std::to_string(value) + " as its " + mark.what +
                                          (mark.entry == ePCTerms ? ", which is neither 0 nor a divisor of its " + std::to_string(n) + " DOFs"
                                                                  : ", which is not one of " + std::to_string(mark.low) +
                                                                        " to " + std::to_string(mark.high)) +
                                          ": the record is damaged; write the file again (save model) or read "
                                          "another\n";
                r.refuse(fault.c_str());
                return;
            }
        }
        if (has(eNoDisp) && n < 1) {
            const std::string fault = "WARNING - Node::createDisp() numberDOF = " + std::to_string(n) + "\n";
            r.refuse(fault.c_str());
            return;
        }
    }

    // Sent as an owned copy: the record carries the vector's storage flag,
    // and coordinates have always gone out as a vector of their own.
    Vector crds = sending ? Vector(coordinates) : Vector(header[eNumCrds]);
    failing(" Node::sendSelf() - failed to send Vecor data\n",
            "Node::receiveSelf() - failed to receive the Coordinate vector\n")
        .vector(crds);

    // The committed views of the blocks (the record marks them as wrapping).
    const struct {
        Block& block;
        int entry;
        const char* sendFailure;
        const char* receiveFailure;
    } kinematics[3] = {
        {disp, eNoDisp, " Node::sendSelf() - failed to send Disp data\n", "Node::receiveSelf - failed to receive Disp data\n"},
        {vel, eNoVel, " Node::sendSelf() - failed to send Vel data\n",
         "Node::receiveSelf - failed to receive Velocity data\n"},
        {accel, eNoAccel, " Node::sendSelf() - failed to send Accel data\n",
         "Node::receiveSelf - failed to receive Acceleration data\n"}};
    Vector committed[3];
    // The zeros a node records for a block it does not hold, a view as the
    // blocks' own are.
    std::vector<double> zeros;
    Vector zeroView;
    for (int k = 0; k < 3; ++k) {
        if (!has(kinematics[k].entry)) continue;
        const bool held = kinematics[k].block.exists();
        if (sending && !held && zeroView.size() == 0) {
            zeros.assign(static_cast<std::size_t>(n), 0.0);
            zeroView.setData(zeros.data(), n);
        }
        if (!sending) committed[k] = Vector(n);
        failing(kinematics[k].sendFailure, kinematics[k].receiveFailure)
            .vector(!sending ? committed[k] : held ? kinematics[k].block.views[kCommit] : zeroView);
    }

    // The mass a subdomain holds of the node.
    std::unique_ptr<Matrix> massRead;
    if (has(eNoMass)) {
        massRead = std::make_unique<Matrix>(n, n);
        if (sending && mass) *massRead = *mass;
        if (sending) *massRead *= 1.0 / subdomainCount(associatedSubDomains());
        failing(" Node::sendSelf() - failed to send Mass data\n", "Node::receiveSelf() - failed to receive Mass data\n")
            .matrix(*massRead);
    }
    std::unique_ptr<Matrix> readR;
    if (has(eNoR)) {
        if (!sending) readR = std::make_unique<Matrix>(n, colsR);
        failing(" Node::sendSelf() - failed to send R data\n", "Node::receiveSelf() - failed to receive R data\n")
            .matrix(sending ? *extra->R : *readR);
    }

    const struct {
        int entry;
        std::unique_ptr<Vector>& held;
        const char* sendFailure;
        const char* receiveFailure;
    } loads[2] = {{eNoUnbal, unbalLoad, " Node::sendSelf() - failed to send unbalLoad data\n",
                   "Node::receiveSelf() - failed to receive unbalLoad data\n"},
                  {eNoCommitUnbal, commitUnbalLoad, " Node::sendSelf() - failed to send commitUnbalLoad data\n",
                   "Node::receiveSelf() - failed to receive commitUnbalLoad data\n"}};
    Vector loadsRead[2];
    Vector noLoad(n);
    for (int k = 0; k < 2; ++k) {
        if (!has(loads[k].entry)) continue;
        if (!sending) loadsRead[k] = Vector(n);
        Vector& sent = loads[k].held ? *loads[k].held : noLoad;
        failing(loads[k].sendFailure, loads[k].receiveFailure).vector(sending ? sent : loadsRead[k]);
    }
    // The input energy summed over every committed step, so that a run read
    // back from the file goes on adding to it as the run straight through.
    Vector energy(1);
    energy(0) = totalInputEnergy;
    if (has(eNoEnergy))
        failing(" Node::sendSelf() - failed to send nodal_input_energy data\n",
                "Node::receiveSelf() - failed to receive nodal_input_energy data\n")
            .vector(energy);
    Vector reactionRead;
    if (header[eHasReaction] == 1) {
        if (!sending) reactionRead = Vector(n);
        failing("Node::sendSelf() - failed to send reactions vector!\n",
                "Node::receiveSelf() - reaction failed to recv self!\n")
            .vector(sending ? *reaction : reactionRead);
    }
    if (header[eHasGroup] == 1) {
        // The equation numbers are read to keep the record in step, but no
        // DOF group is made: DOF groups belong to the analysis model, which
        // numbers the restored model afresh.
        ID equations;
        if (sending && theDOF_GroupEquations != nullptr) equations = *theDOF_GroupEquations;
        const char* fault = "Node::receiveSelf() - DOF_Group failed to recv self!\n";
        failing("Node::sendSelf() - failed to send DOF_GroupPtr ID!\n", fault).id(equations);
        if (!sending && r.ok() && equations.size() != header[eGroupEqns]) r.refuse(fault);
    }
    ID subdomains = associatedSubDomains();
    int subdomainSize = subdomains.size();
    const char* sizeFault = "Node::receiveSelf() - failed to receive the size of AssociatedSubDomian\n";
    failing(" Node::sendSelf() - failed to send size of AssociatedSubDomian\n", sizeFault).ints(subdomainSize);
    if (!sending && r.ok() && subdomainSize < 0) r.refuse(sizeFault);
    const char* listFault = "Node::receiveSelf() - failed to receive AssociatedSubDomian ID\n";
    failing("Node::sendSelf() - failed to send AssociatedSubDomian ID!\n", listFault).id(subdomains);
    if (!sending && r.ok() && subdomains.size() != subdomainSize) r.refuse(listFault);
    ID locations;
    if (header[eNumLocations] >= 1) {
        if (sending) {
            locations.resize(static_cast<int>(held.size()));
            for (int i = 0; i < locations.size(); ++i) locations(i) = held[i];
        }
        const char* fault = "Node::receiveSelf() - failed to receive locations\n";
        failing("Node::sendSelf() - failed to send locations!\n", fault).id(locations);
        if (!sending && r.ok() && locations.size() != header[eNumLocations]) r.refuse(fault);
    }
    double damping = dampingCoefficient;
    failing("Node::sendSelf - could not send damp_para Vector\n", "Node::receiveSelf -- could not receive damp_para Vector\n")
        .doubles(Wrap::no, damping);
    // The penalty springs of imposed motions (only on the diagonal) stay with
    // the node: a restored model without them would take the springs' forces
    // without their stiffness.
    const bool withSprings = header[eStatus] == 1;
    Vector springs;
    if (withSprings) {
        springs = Vector(n);
        if (sending && extra && extra->penaltyStiffness)
            for (int i = 0; i < n; ++i) springs(i) = (*extra->penaltyStiffness)(i, i);
        failing("Node::sendSelf() - failed to send the penalty stiffness\n",
                "Node::receiveSelf() - failed to receive the penalty stiffness\n")
            .vector(springs);
    }
    if (sending || !r.ok()) return;

    setTag(header[eTag]);
    numberDOF = n;
    if (header[ePCTerms] > 0) polynomialChaosTerms = header[ePCTerms];
    nodalMassStiffnessStatus = header[eStatus] - 1;
    setCoordinateCount(header[eNumCrds]);
    coordinates = crds;
    for (int k = 0; k < 3; ++k) {
        Block& block = kinematics[k].block;
        if (has(kinematics[k].entry)) {
            if (block.exists() && block.views[kCommit].size() != n) {
                // Made for another DOF count: made again at the record's.
                block.views.publish({});
                block.data.reset();
            }
            if (!block.exists()) createBlock(block, viewCount(block));
            block.views[kCommit] = committed[k];
            block.views[kTrial] = committed[k];
        } else if (&block == &disp && block.exists()) {
            block.views[kCommit].Zero();
            block.views[kTrial].Zero();
        }
    }
    if (massRead) {
        mass = std::move(massRead);
        hasMass = true;
    }
    if (readR) ext().R = std::move(readR);
    for (int k = 0; k < 2; ++k)
        if (has(loads[k].entry)) loads[k].held = std::make_unique<Vector>(loadsRead[k]);
    if (has(eNoEnergy)) {
        hasEnergyVector = true;
        totalInputEnergy = energy(0);
        energyStore = totalInputEnergy;
    }
    if (header[eHasReaction] == 1) reaction = std::make_unique<Vector>(reactionRead);
    ext().associatedSubDomian = subdomains;
    extra->subdomainsDefault = false;
    scratchMatrix.reset();  // made again at the new size when used
    extra->recordedLoad.clear();
    if (header[eNumLocations] >= 1) {
        clear_locations();
        for (int i = 0; i < locations.size(); ++i) add_location(locations(i));
    }
    DRMNodeStatus = header[eDRM] != 0;
    dampingCoefficient = damping;
    if (withSprings) {
        std::unique_ptr<Matrix>& penalty = ext().penaltyStiffness;
        penalty = std::make_unique<Matrix>(n, n);
        for (int i = 0; i < n; ++i) (*penalty)(i, i) = springs(i);
    }
}

// ---------------------------------------------------------------- copy

Node::Node(const Node& other, bool copyMass)
    : Recorded(other.getTag(), classTag), numberDOF(other.numberDOF), nodal_input_energy(&energyStore, 1) {
    setCoordinateCount(other.coordinates.size());
    for (int i = 0; i < coordinates.size(); ++i) coordinates[i] = other.coordinates[i];
    const struct {
        const Block& from;
        Block& to;
        int views;
    } blocks[] = {{other.disp, disp, 4}, {other.vel, vel, 2}, {other.accel, accel, 2}};
    for (const auto& b : blocks) {
        if (!b.from.exists()) continue;
        createBlock(b.to, b.views);
        for (int v = 0; v < b.views; ++v) b.to.views[v] = b.from.views[v];
    }
    if (other.unbalLoad) unbalLoad = std::make_unique<Vector>(*other.unbalLoad);
    unbalanceAsked = other.unbalanceAsked;
    if (other.commitUnbalLoad) commitUnbalLoad = std::make_unique<Vector>(*other.commitUnbalLoad);
    committedZeros = other.committedZeros;
    if (other.externalShare) externalShare = std::make_unique<Vector>(*other.externalShare);
    if (other.hasMass && copyMass) {
        hasMass = true;
        if (other.mass) mass = std::make_unique<Matrix>(*other.mass);
    }
    if (other.extra && other.extra->R) ext().R = std::make_unique<Matrix>(*other.extra->R);
    if (other.hasEnergyVector) hasEnergyVector = true;
    totalInputEnergy = other.totalInputEnergy;
    energyStore = totalInputEnergy;
}
