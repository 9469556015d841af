/*
 * Binds an element to the two nodes its tags name and supplies the geometry, force mapping and
 * energy bookkeeping its subclasses build on. An attachNodes in a subclass looks the nodes up
 * first, forms the axes if it needs them, and calls markAttached once its own checks pass. After
 * that the stored length and T turn nodal motion into local relative motion, and local stiffness
 * or force back into global entries. Energy output runs on separate state: it remembers the values
 * it last reported, so asking for it changes what the next request returns.
 */
#include "elements/beams/TwoNodeElement.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "domain/Node.h"

TwoNodeElement::TwoNodeElement(int tag, int classTag, int node1, int node2, int dofsPerNode)
    : RecordedElement(tag, classTag), connectedExternalNodes(2), dofList(2) {
    connectedExternalNodes(0) = node1;
    connectedExternalNodes(1) = node2;
    dofList(0) = dofList(1) = dofsPerNode;
}

TwoNodeElement::Found TwoNodeElement::findNodes(Domain& domain) {
    // Both pointers are stored before either is tested, so a failed search can leave one of them
    // set; findBeamNodes clears that with detach.
    theNodes[0] = domain.getNode(connectedExternalNodes(0));
    theNodes[1] = domain.getNode(connectedExternalNodes(1));
    if (theNodes[0] == nullptr) return Found::missingFirst;
    if (theNodes[1] == nullptr) return Found::missingSecond;
    return Found::both;
}

// Success leaves the element found but not yet attached: the caller still has to call
// markAttached.
int TwoNodeElement::findBeamNodes(Domain* domain, int dofsI, bool moreAtI, int dofsJ) {
    const Found found = findNodes(*domain);
    if (found != Found::both) {
        const int tags[2] = {connectedExternalNodes(0), connectedExternalNodes(1)};
        nodesExistOrRefuse(*domain, statementType(), getTag(), tags, 2);
        detach();
        return -1;
    }
    const int needed[2] = {dofsI, dofsJ};
    for (int which = 0; which < 2; ++which) {
        const int has = dofsOfNode(which);
        // With dofsI 3 and moreAtI set, a first node of 6 DOFs passes; a second node of 6 where
        // dofsJ is 3 is refused, since the surplus is allowed at node 1 only.
        const bool fits = has == needed[which] || (which == 0 && moreAtI && has > needed[which]);
        if (!fits) {
            std::cerr << statementType() << " element " << getTag() << ": node " << connectedExternalNodes(which)
                      << " has " << has << " DOFs; the beam needs " << (which == 0 && moreAtI ? "at least " : "")
                      << needed[which] << std::endl;
            detach();
            return -1;
        }
    }
    return 0;
}

const std::vector<float>& TwoNodeElement::energyOutput(int which) {
    // One row per kind lets a caller hold the energies and the densities together. The rows belong
    // to the thread, not the element, so another element's request of the same kind overwrites
    // them.
    thread_local std::vector<float> rows[2] = {std::vector<float>(12, 0.0f), std::vector<float>(12, 0.0f)};
    std::vector<float>& out = rows[which];
    std::fill(out.begin(), out.end(), 0.0f);
    double now[4] = {0.0, 0.0, 0.0, 0.0};
    // Returning here leaves previousEnergy untouched, so the next increment is counted from the
    // last values actually reported.
    if (!attached() || !stateEnergies(now[0], now[1])) return out;
    plasticEnergies(now[2], now[3]);
    const double volume = which == 0 ? 1.0 : energyVolume();
    // An element without volume (a link) has no energy densities.
    if (!(volume > 0.0)) return out;
    for (double& e : now) e /= volume;
    const bool known = energyTotalsKnown();
    for (int k = 0; k < 4; ++k) {
        // The difference is taken in double before narrowing, so a small increment of a large
        // energy is not lost to float rounding. From 2 to 5, the pair reads 3 and 5.
        out[2 * k] = static_cast<float>(now[k] - previousEnergy[which][k]);
        // The kinetic energy (k = 0) comes from the present velocities and needs no history, so
        // its total is written even when the summed ones are NaN.
        out[2 * k + 1] = k == 0 || known ? static_cast<float>(now[k]) : std::numeric_limits<float>::quiet_NaN();
        previousEnergy[which][k] = now[k];
    }
    return out;
}

const std::vector<float>& TwoNodeElement::getEnergyElementOutput() { return energyOutput(0); }

const std::vector<float>& TwoNodeElement::getEnergyDensityElementOutput() { return energyOutput(1); }

// Called for the side effect alone: each call stores the present energies in previousEnergy, and
// the returned rows are dropped.
void TwoNodeElement::energiesFromRestoredState() {
    energyOutput(0);
    energyOutput(1);
}

double TwoNodeElement::translationalSpeedsSquared() const {
    double sum = 0.0;
    for (Node* node : theNodes) {
        const Vector& v = node->getTrialVel();
        // Stopping at three entries keeps rotational velocities out of the sum.
        for (int i = 0; i < 3 && i < v.size(); ++i) sum += v(i) * v(i);
    }
    return sum;
}

void TwoNodeElement::forgetEnergyOutputs() {
    for (auto& energies : previousEnergy) std::fill(std::begin(energies), std::end(energies), 0.0);
}

void TwoNodeElement::markAttached(Domain* domain) {
    // The qualified call matters: this class's own setDomain would find isAttached still false and
    // enter attachNodes again.
    DomainComponent::setDomain(domain);
    isAttached = true;
}

int TwoNodeElement::dofsOfNode(int i) const { return theNodes[i] != nullptr ? theNodes[i]->getNumberDOF() : 0; }

bool TwoNodeElement::refusedAtConstruction() const {
    if (refusal == nullptr) return false;
    std::cerr << statementType() << " element " << getTag() << " " << refusal << std::endl;
    return true;
}

void TwoNodeElement::setDomain(Domain* domain) {
    if (domain == nullptr) {
        detach();
        return;
    }
    // Comparing pointers as well as the domain means that a node replaced under the same tag leads
    // to a new attachment.
    if (isAttached && getDomain() == domain && domain->getNode(connectedExternalNodes(0)) == theNodes[0] &&
        domain->getNode(connectedExternalNodes(1)) == theNodes[1])
        return;
    attachNodes(domain);
}

void TwoNodeElement::detach() {
    theNodes[0] = theNodes[1] = nullptr;
    isAttached = false;
    length = 0.0;
}

bool TwoNodeElement::formAxes() {
    const Vector& X1 = theNodes[0]->getCrds();
    const Vector& X2 = theNodes[1]->getCrds();
    double z[3];
    for (int i = 0; i < 3; ++i) z[i] = X2(i) - X1(i);
    const double L = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    // Stored before the zero test, so coincident nodes leave length 0 while T keeps its earlier
    // values.
    length = L;
    if (L == 0.0) return false;
    for (double& c : z) c /= L;
    double x[3], y[3];
    // Near global Z the product z x (0, 0, 1) almost vanishes and could not be normalised, so y is
    // fixed instead. For z = (0, 0, 1) this gives x = (1, 0, 0).
    if (std::fabs(z[0]) < 1e-8 && std::fabs(z[1]) < 1e-8) {
        y[0] = 0.0, y[1] = 1.0, y[2] = 0.0;
        x[0] = y[1] * z[2] - y[2] * z[1];
        x[1] = y[2] * z[0] - y[0] * z[2];
        x[2] = y[0] * z[1] - y[1] * z[0];
    } else {
        x[0] = z[1], x[1] = -z[0], x[2] = 0.0;
        y[0] = z[1] * x[2] - z[2] * x[1];
        y[1] = z[2] * x[0] - z[0] * x[2];
        y[2] = z[0] * x[1] - z[1] * x[0];
    }
    // x and y are not unit vectors yet: z = (0.6, 0, 0.8) gives x = (0, -0.6, 0), of length 0.6.
    const double nx = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    const double ny = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
    for (int i = 0; i < 3; ++i) {
        T[0][i] = x[i] / nx;
        T[1][i] = y[i] / ny;
        T[2][i] = z[i];
    }
    return true;
}

void TwoNodeElement::relative(const Vector& (Node::*get)(), double out[3]) const {
    const Vector& v1 = (theNodes[0]->*get)();
    const Vector& v2 = (theNodes[1]->*get)();
    const double d[3] = {v2(0) - v1(0), v2(1) - v1(1), v2(2) - v1(2)};
    for (int r = 0; r < 3; ++r) out[r] = T[r][0] * d[0] + T[r][1] * d[1] + T[r][2] * d[2];
}

// If node 2 stood at 0.002 when the element joined and is now at 0.005, with node 1 unmoved, the
// element sees 0.003.
void TwoNodeElement::relativeDisplacement(double out[3]) const {
    const Vector& v1 = theNodes[0]->getTrialDisp();
    const Vector& v2 = theNodes[1]->getTrialDisp();
    double d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = (v2(i) - activationDisplacement(1, i)) - (v1(i) - activationDisplacement(0, i));
    for (int r = 0; r < 3; ++r) out[r] = T[r][0] * d[0] + T[r][1] * d[1] + T[r][2] * d[2];
}

// Adds to out, so the caller clears it first if it wants this term alone. n is where node 2's
// translations start: 3 for six element DOFs, 6 for twelve.
void TwoNodeElement::addBtLB(Matrix& out, const double local[3][3], int n) const {
    // T^T local T, then into the four blocks with the signs of [-T | T].
    double g[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) s += T[a][i] * local[a][b] * T[b][j];
            g[i][j] = s;
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            out(i, j) += g[i][j];
            out(n + i, n + j) += g[i][j];
            out(i, n + j) -= g[i][j];
            out(n + i, j) -= g[i][j];
        }
}

// The two nodes receive equal and opposite forces, so the net force is zero. With the axis along
// global X, r = (0, 0, 10) takes 10 from v(0) and adds 10 to v(n).
void TwoNodeElement::addBtR(Vector& v, const double r[3], int n) const {
    for (int i = 0; i < 3; ++i) {
        const double f = T[0][i] * r[0] + T[1][i] * r[1] + T[2][i] * r[2];
        v(i) -= f;
        v(n + i) += f;
    }
}

// Without both nodes the stored length is tested, which is 0 after detach and so draws the
// warning.
int TwoNodeElement::checkTrussMesh(std::ostream& file, double area) {
    if (theNodes[0] != nullptr && theNodes[1] != nullptr) {
        const Vector& X1 = theNodes[0]->getCrds();
        const Vector& X2 = theNodes[1]->getCrds();
        double s = 0.0;
        for (int i = 0; i < 3; ++i) s += (X2(i) - X1(i)) * (X2(i) - X1(i));
        length = std::sqrt(s);
    }
    if (length <= 0.0)
        file << "\n Warning!!! Truss number (" << getTag() << "): has zero/negative element length! L = " << length
             << "\n To fix this warning, please check the coordinates of node # " << connectedExternalNodes(0)
             << " and node # " << connectedExternalNodes(1) << "\n";
    if (area <= 0.0)
        file << "\n Warning!!! Truss number (" << getTag() << "): has zero/negative cross_section area! A = " << area
             << "\n To fix this warning, please check the cross section of element # " << getTag() << "\n";
    return 0;
}

Vector TwoNodeElement::forceOnSixDofNodes(const Vector& force, int numDOF) {
    if (numDOF == 12) return force;
    Vector out(12);
    for (int i = 0; i < 3; ++i) {
        out(i) = force(i);
        // Node 2's entries 3 to 5 move to 6 to 8, leaving 3 to 5 for node 1's rotations.
        out(6 + i) = force(3 + i);
    }
    return out;
}

// Receiving fills only the caller's nodes; connectedExternalNodes stays as it was, so the caller
// can finish checking the record before adopting the tags.
void TwoNodeElement::recordNodes(RecordIO& r, ID& nodes, const std::string& fault) {
    if (r.sending()) nodes = connectedExternalNodes;
    r.failingWith(fault).id(nodes);
    if (r.receiving() && r.ok() && nodes.size() != 2) r.refuse(fault.c_str());
}
