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

bool flag(const ID& header, int entry) { return header(entry) == 0; }

}  // namespace

int Node::sendSelf(int commitTag, Channel& channel) {
    const int dbTag = getDbTag();
    ID header(headerSize);
    header(eTag) = getTag();
    header(eNumDOF) = numberDOF;
    header(eNoDisp) = disp.exists() ? 0 : 1;
    header(eNoVel) = vel.exists() ? 0 : 1;
    header(eNoAccel) = accel.exists() ? 0 : 1;
    header(eNoMass) = hasMass ? 0 : 1;
    header(eNoUnbal) = unbalLoad ? 0 : 1;
    header(eNumCrds) = coordinates.size();
    header(eNoCommitUnbal) = commitUnbalLoad ? 0 : 1;
    header(eNoEnergy) = hasEnergyVector ? 0 : 1;
    const Matrix* R = extra ? extra->R.get() : nullptr;
    header(eNoR) = R ? 0 : 1;
    header(eColsR) = R ? R->columnCount() : 0;
    // A group given without its equations is recorded as a group of none.
    static const ID noEquations;
    const ID& groupEquations = theDOF_GroupEquations != nullptr ? *theDOF_GroupEquations : noEquations;
    header(eHasGroup) = theDOF_Group != nullptr ? 1 : 0;
    header(eGroupTag) = theDOF_Group != nullptr ? theDOF_GroupTag : 0;
    header(eGroupEqns) = theDOF_Group != nullptr ? groupEquations.size() : 0;
    header(eHasReaction) = reaction ? 1 : 0;
    const std::vector<int>& locations = get_locations();
    header(eNumLocations) = static_cast<int>(locations.size());
    header(eDRM) = DRMNodeStatus ? 1 : 0;
    header(ePCTerms) = polynomialChaosTerms;
    header(eStatus) = nodalMassStiffnessStatus + 1;

    int res = channel.sendID(dbTag, commitTag, header);
    if (res < 0) {
        std::cerr << " Node::sendSelf() - failed to send ID data\n";
        return res;
    }
    // Sent as an owned copy: the record carries the vector's storage flag, and
    // coordinates have always gone out as a vector of their own.
    res = channel.sendVector(dbTag, commitTag, Vector(coordinates));
    if (res < 0) {
        std::cerr << " Node::sendSelf() - failed to send Vecor data\n";
        return res;
    }
    const struct {
        const Block& block;
        const char* failure;
    } kinematics[] = {{disp, " Node::sendSelf() - failed to send Disp data\n"},
                      {vel, " Node::sendSelf() - failed to send Vel data\n"},
                      {accel, " Node::sendSelf() - failed to send Accel data\n"}};
    for (const auto& kind : kinematics) {
        if (!kind.block.exists()) continue;
        res = channel.sendVector(dbTag, commitTag, kind.block.views[kCommit]);
        if (res < 0) {
            std::cerr << kind.failure;
            return res;
        }
    }
    if (hasMass) {
        Matrix shared = mass ? Matrix(*mass) : Matrix(numberDOF, numberDOF);
        shared *= 1.0 / subdomainCount(associatedSubDomains());
        res = channel.sendMatrix(dbTag, commitTag, shared);
        if (res < 0) {
            std::cerr << " Node::sendSelf() - failed to send Mass data\n";
            return res;
        }
    }
    if (R) {
        res = channel.sendMatrix(dbTag, commitTag, *R);
        if (res < 0) {
            std::cerr << " Node::sendSelf() - failed to send R data\n";
            return res;
        }
    }
    const Vector energy(nodal_input_energy);  // an owned vector, as above
    const struct {
        const Vector* vector;
        const char* failure;
    } loads[] = {{unbalLoad.get(), " Node::sendSelf() - failed to send unbalLoad data\n"},
                 {commitUnbalLoad.get(), " Node::sendSelf() - failed to send commitUnbalLoad data\n"},
                 {hasEnergyVector ? &energy : nullptr, " Node::sendSelf() - failed to send nodal_input_energy data\n"}};
    for (const auto& load : loads) {
        if (load.vector == nullptr) continue;
        res = channel.sendVector(dbTag, commitTag, *load.vector);
        if (res < 0) {
            std::cerr << load.failure;
            return res;
        }
    }
    if (reaction && channel.sendVector(dbTag, commitTag, *reaction) < 0) {
        std::cerr << "Node::sendSelf() - failed to send reactions vector!\n";
        return -1;
    }
    if (theDOF_Group != nullptr && channel.sendID(dbTag, commitTag, ID(groupEquations)) < 0) {
        std::cerr << "Node::sendSelf() - failed to send DOF_GroupPtr ID!\n";
        return -1;
    }
    ID subdomainSize(1);
    subdomainSize(0) = associatedSubDomains().size();
    if (channel.sendID(dbTag, commitTag, subdomainSize) < 0) {
        std::cerr << " Node::sendSelf() - failed to send size of AssociatedSubDomian\n";
        return -1;
    }
    if (channel.sendID(dbTag, commitTag, associatedSubDomains()) < 0) {
        std::cerr << "Node::sendSelf() - failed to send AssociatedSubDomian ID!\n";
        return -1;
    }
    if (!locations.empty()) {
        ID held(static_cast<int>(locations.size()));
        for (int i = 0; i < held.size(); ++i) held(i) = locations[i];
        if (channel.sendID(dbTag, commitTag, held) < 0) {
            std::cerr << "Node::sendSelf() - failed to send locations!\n";
            return -1;
        }
    }
    static Vector damp_para(1);
    damp_para(0) = dampingCoefficient;
    if (channel.sendVector(dbTag, commitTag, damp_para) < 0) {
        std::cerr.flush();
        std::cerr << "Node::sendSelf - could not send damp_para Vector\n";
        return -1;
    }
    // The penalty springs of imposed motions (only on the diagonal) stay with
    // the node: a restored model without them would take the springs' forces
    // without their stiffness.
    if (nodalMassStiffnessStatus == 0) {
        Vector springs(numberDOF);
        if (extra && extra->penaltyStiffness)
            for (int i = 0; i < numberDOF; ++i) springs(i) = (*extra->penaltyStiffness)(i, i);
        if (channel.sendVector(dbTag, commitTag, springs) < 0) {
            std::cerr << "Node::sendSelf() - failed to send the penalty stiffness\n";
            return -1;
        }
    }
    return 0;
}

int Node::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    const int dbTag = getDbTag();
    ID header;
    int res = channel.receiveID(dbTag, commitTag, header);
    if (res < 0 || header.size() != headerSize) {
        std::cerr << "Node::receiveSelf() - failed to receive ID data\n";
        return res < 0 ? res : -1;
    }
    // The header sizes everything that follows: refuse counts that are
    // negative or larger than the rest of the record (an n x n mass and the
    // columns of R only when the record holds them: a node of many
    // polynomial-chaos DOFs has no mass).
    const int n = header(eNumDOF);
    const int colsR = header(eColsR);
    const bool sizesOk = n >= 0 && header(eNumCrds) >= 0 && colsR >= 0 && header(eGroupEqns) >= 0 &&
                         header(eNumLocations) >= 0 &&
                         (!flag(header, eNoMass) || channel.canHoldDoubles(n, n)) &&
                         (!flag(header, eNoR) || channel.canHoldDoubles(n, colsR)) &&
                         channel.canHoldDoubles(header(eNumCrds));
    if (!sizesOk) {
        std::cerr << "Node::receiveSelf() - the record of node " << header(eTag)
                  << " announces sizes it cannot hold: " << n << " DOFs, " << header(eNumCrds)
                  << " coordinates, " << colsR << " columns of R\n";
        return -1;
    }
    setTag(header(eTag));
    numberDOF = n;
    if (header(ePCTerms) > 0 && n % header(ePCTerms) == 0) polynomialChaosTerms = header(ePCTerms);
    nodalMassStiffnessStatus = header(eStatus) - 1;

    setCoordinateCount(header(eNumCrds));
    if (channel.receiveVector(dbTag, commitTag, coordinates) < 0) {
        std::cerr << "Node::receiveSelf() - failed to receive the Coordinate vector\n";
        return -2;
    }

    if (flag(header, eNoDisp)) {
        if (!disp.exists() && createDisp() < 0) return -1;
        if (channel.receiveVector(dbTag, commitTag, disp.views[kCommit]) < 0) {
            std::cerr << "Node::receiveSelf - failed to receive Disp data\n";
            return -3;
        }
        disp.views[kTrial] = disp.views[kCommit];
    } else if (disp.exists()) {
        disp.views[kCommit].Zero();
        disp.views[kTrial].Zero();
    }
    if (flag(header, eNoVel)) {
        if (!vel.exists()) createVel();
        if (channel.receiveVector(dbTag, commitTag, vel.views[kCommit]) < 0) {
            std::cerr << "Node::receiveSelf - failed to receive Velocity data\n";
            return -3;
        }
        vel.views[kTrial] = vel.views[kCommit];
    }
    if (flag(header, eNoAccel)) {
        if (!accel.exists()) createAccel();
        if (channel.receiveVector(dbTag, commitTag, accel.views[kCommit]) < 0) {
            std::cerr << "Node::receiveSelf - failed to receive Acceleration data\n";
            return -4;
        }
        accel.views[kTrial] = accel.views[kCommit];
    }
    if (flag(header, eNoMass)) {
        if (!mass) mass = std::make_unique<Matrix>(n, n);
        hasMass = true;
        if (channel.receiveMatrix(dbTag, commitTag, *mass) < 0) {
            std::cerr << "Node::receiveSelf() - failed to receive Mass data\n";
            return -6;
        }
    }
    if (flag(header, eNoR)) {
        std::unique_ptr<Matrix>& R = ext().R;
        if (!R) R = std::make_unique<Matrix>(n, colsR);
        if (channel.receiveMatrix(dbTag, commitTag, *R) < 0) {
            std::cerr << "Node::receiveSelf() - failed to receive R data\n";
            return -7;
        }
    }
    const struct {
        int entry;
        std::unique_ptr<Vector>& vector;
        int size;
        const char* failure;
    } loads[] = {{eNoUnbal, unbalLoad, n, "Node::receiveSelf() - failed to receive unbalLoad data\n"},
                 {eNoCommitUnbal, commitUnbalLoad, n,
                  "Node::receiveSelf() - failed to receive commitUnbalLoad data\n"}};
    for (const auto& load : loads) {
        if (!flag(header, load.entry)) continue;
        if (!load.vector) load.vector = std::make_unique<Vector>(load.size);
        if (channel.receiveVector(dbTag, commitTag, *load.vector) < 0) {
            std::cerr << load.failure;
            return -8;
        }
    }
    if (flag(header, eNoEnergy)) {
        hasEnergyVector = true;
        if (channel.receiveVector(dbTag, commitTag, nodal_input_energy) < 0) {
            std::cerr << "Node::receiveSelf() - failed to receive nodal_input_energy data\n";
            return -8;
        }
    }
    if (header(eHasReaction) == 1) {
        auto received = std::make_unique<Vector>(n);
        if (channel.receiveVector(dbTag, commitTag, *received) < 0) {
            std::cerr << "Node::receiveSelf() - reaction failed to recv self!\n";
            return -1;
        }
        reaction = std::move(received);
    }
    if (header(eHasGroup) == 1) {
        // The equation numbers are read to keep the record in step, but no DOF
        // group is made: DOF groups belong to the analysis model, which numbers
        // the restored model afresh.
        ID equations;
        if (channel.receiveID(dbTag, commitTag, equations) < 0 || equations.size() != header(eGroupEqns)) {
            std::cerr << "Node::receiveSelf() - DOF_Group failed to recv self!\n";
            return -1;
        }
    }
    ID subdomainSize;
    if (channel.receiveID(dbTag, commitTag, subdomainSize) < 0 || subdomainSize.size() != 1 ||
        subdomainSize(0) < 0) {
        std::cerr << "Node::receiveSelf() - failed to receive the size of AssociatedSubDomian\n";
        return -1;
    }
    ID subdomains;
    if (channel.receiveID(dbTag, commitTag, subdomains) < 0 || subdomains.size() != subdomainSize(0)) {
        std::cerr << "Node::receiveSelf() - failed to receive AssociatedSubDomian ID\n";
        return -1;
    }
    ext().associatedSubDomian = subdomains;
    extra->subdomainsDefault = false;
    scratchMatrix.reset();  // made again at the new size when used
    extra->recordedLoad.clear();
    if (header(eNumLocations) >= 1) {
        ID held;
        if (channel.receiveID(dbTag, commitTag, held) < 0 || held.size() != header(eNumLocations)) {
            std::cerr << "Node::receiveSelf() - failed to receive locations\n";
            return -1;
        }
        clear_locations();
        for (int i = 0; i < held.size(); ++i) add_location(held(i));
    }
    DRMNodeStatus = header(eDRM) != 0;
    static Vector damp_para(1);
    if (channel.receiveVector(dbTag, commitTag, damp_para) < 0) {
        std::cerr << "Node::receiveSelf -- could not receive damp_para Vector\n";
        return -1;
    }
    dampingCoefficient = damp_para(0);
    if (nodalMassStiffnessStatus == 0) {
        Vector springs(n);
        if (channel.receiveVector(dbTag, commitTag, springs) < 0) {
            std::cerr << "Node::receiveSelf() - failed to receive the penalty stiffness\n";
            return -1;
        }
        std::unique_ptr<Matrix>& penalty = ext().penaltyStiffness;
        penalty = std::make_unique<Matrix>(n, n);
        for (int i = 0; i < n; ++i) (*penalty)(i, i) = springs(i);
    }
    return 0;
}

// ---------------------------------------------------------------- copy

Node::Node(const Node& other, bool copyMass)
    : DomainComponent(other.getTag(), classTag), numberDOF(other.numberDOF), nodal_input_energy(&energyStore, 1) {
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
    if (other.commitUnbalLoad) commitUnbalLoad = std::make_unique<Vector>(*other.commitUnbalLoad);
    if (other.hasMass && copyMass) {
        hasMass = true;
        if (other.mass) mass = std::make_unique<Matrix>(*other.mass);
    }
    if (other.extra && other.extra->R) ext().R = std::make_unique<Matrix>(*other.extra->R);
    if (other.hasEnergyVector) {
        hasEnergyVector = true;
        energyStore = other.energyStore;
    }
}
