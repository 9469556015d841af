#include "analysis/TransformationFE.h"

#include <iostream>

#include "analysis/DOF_Group.h"
#include "analysis/Integrator.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"

namespace {

// One node's share of a transformation element: its DOFs in the element
// (n, from `at`) and in the reduced set (m, from `reducedAt`), and the rows
// of its group's transformation that the element uses (none: m = n).
struct Block {
    const Matrix* T;
    int n, m, at, reducedAt;
};

// The blocks of the element being formed, shared by all transformation
// elements (one thread): grown to the largest element, never shrunk.
std::vector<Block>& blocks() {
    static std::vector<Block> b;
    return b;
}
std::vector<double>& scratch(std::size_t n) {
    static std::vector<double> s;
    if (s.size() < n) s.resize(n);
    return s;
}

}  // namespace

// The handler made the groups of every node of the element before the
// element, and checked that the nodes are in the model.
TransformationFE::TransformationFE(Element* theElement, TransformationConstraintHandler&)
    : FE_Element(theElement), numElementDOF(theElement->getNumDOF()),
      elementDofs(theElement->getDofList()) {
    const ID& nodes = theElement->getExternalNodes();
    Domain* theDomain = theElement->getDomain();
    nodeGroups.reserve(static_cast<std::size_t>(nodes.size()));
    for (int i = 0; i < nodes.size(); ++i) {
        Node* node = theDomain != nullptr ? theDomain->getNode(nodes(i)) : nullptr;
        DOF_Group* group = node != nullptr ? node->getDOF_GroupPtr() : nullptr;
        if (group == nullptr)
            std::cerr << "WARNING TransformationFE::TransformationFE() - no DOF_Group : "
                      << " associated with node: " << nodes(i) << " in the domain\n";
        nodeGroups.push_back(group);
    }
}

TransformationFE::~TransformationFE() {
    if (modifiedTangent != nullptr) ModStorage::give(modStorage);
}

const ID& TransformationFE::getID() const {
    if (!idSet) std::cerr << "WARNING TransformationFE::getID() called before setID()\n";
    return modifiedID;
}

int TransformationFE::setID() {
    const ID& dofList = elementDofs;
    int size = 0;
    for (std::size_t i = 0; i < nodeGroups.size(); ++i) {
        DOF_Group* group = nodeGroups[i];
        if (group == nullptr) {
            std::cerr << "WARNING TransformationFE::setID() - a node of element " << getTag()
                      << " has no DOF group\n";
            return -2;
        }
        const int n = static_cast<int>(i) < dofList.size() ? dofList(static_cast<int>(i)) : 0;
        const Matrix* T = group->getT();
        if ((T != nullptr && n > T->rowCount()) || (T == nullptr && n > group->getID().size())) {
            std::cerr << "WARNING TransformationFE::setID() - numDOF and" << " number of dof at the DOF_Groups\n";
            return -3;
        }
        size += T != nullptr ? T->columnCount() : n;
    }
    if (size < 1) {
        std::cerr << "TransformationFE::setID() " << " ran out of memory for ID of size :" << size << "\n";
        return -3;
    }
    modifiedID = ID(size);
    int p = 0;
    for (std::size_t i = 0; i < nodeGroups.size(); ++i) {
        const ID& id = nodeGroups[i]->getID();
        const int n = nodeGroups[i]->getT() != nullptr ? id.size() : dofList(static_cast<int>(i));
        for (int k = 0; k < n; ++k) modifiedID(p++) = id(k);
    }
    if (size != numModifiedDOF || modifiedTangent == nullptr) {
        if (modifiedTangent != nullptr) ModStorage::give(modStorage);
        modStorage = ModStorage::take(size);
        modifiedTangent = modStorage.matrix;
        modifiedResidual = modStorage.vector;
    }
    numModifiedDOF = size;
    idSet = true;
    forgetPositions();
    return 0;
}

namespace {

// The blocks of an element over its node groups.
std::vector<Block>& blocksOf(const std::vector<DOF_Group*>& groups, const ID& dofList) {
    std::vector<Block>& b = blocks();
    b.clear();
    int at = 0, reducedAt = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const int n = static_cast<int>(i) < dofList.size() ? dofList(static_cast<int>(i)) : 0;
        const Matrix* T = groups[i] != nullptr ? groups[i]->getT() : nullptr;
        const int m = T != nullptr ? T->columnCount() : n;
        b.push_back({T, n, m, at, reducedAt});
        at += n;
        reducedAt += m;
    }
    return b;
}

}  // namespace

// Block (i, j) of the reduced matrix is Ti^T Kij Tj, Ti being the first ni
// rows of node i's transformation (the node's DOFs the element uses).
void TransformationFE::transformMatrix(const Matrix& K) {
    const std::vector<Block>& b = blocksOf(nodeGroups, elementDofs);
    const double* k = K.getData();
    const int ldk = K.rowCount();
    double* out = modifiedTangent->getData();
    const int ldo = numModifiedDOF;
    for (const Block& bj : b) {
        for (const Block& bi : b) {
            // tmp = Kij Tj (ni x mj), column-major.
            std::vector<double>& tmp = scratch(static_cast<std::size_t>(bi.n) * bj.m);
            for (int c = 0; c < bj.m; ++c)
                for (int a = 0; a < bi.n; ++a) {
                    double sum;
                    if (bj.T == nullptr) {
                        sum = k[static_cast<long>(bj.at + c) * ldk + bi.at + a];
                    } else {
                        sum = 0.0;
                        for (int q = 0; q < bj.n; ++q)
                            sum += k[static_cast<long>(bj.at + q) * ldk + bi.at + a] * (*bj.T)(q, c);
                    }
                    tmp[static_cast<std::size_t>(c) * bi.n + a] = sum;
                }
            // out block = Ti^T tmp (mi x mj).
            for (int c = 0; c < bj.m; ++c)
                for (int p = 0; p < bi.m; ++p) {
                    double sum;
                    if (bi.T == nullptr) {
                        sum = tmp[static_cast<std::size_t>(c) * bi.n + p];
                    } else {
                        sum = 0.0;
                        for (int a = 0; a < bi.n; ++a) sum += (*bi.T)(a, p) * tmp[static_cast<std::size_t>(c) * bi.n + a];
                    }
                    out[static_cast<long>(bj.reducedAt + c) * ldo + bi.reducedAt + p] = sum;
                }
        }
    }
}

const Matrix& TransformationFE::getTangent(Integrator* theIntegrator) {
    transformMatrix(FE_Element::getTangent(theIntegrator));
    return *modifiedTangent;
}

// Per node block: reduced = T^T element (toReduced), or element = T
// reduced; a node without T copies its entries.
void TransformationFE::blockProducts(const Vector& from, Vector& to, bool toReduced) const {
    for (const Block& b : blocksOf(nodeGroups, elementDofs)) {
        const int rows = toReduced ? b.m : b.n;
        const int fromAt = toReduced ? b.at : b.reducedAt;
        const int toAt = toReduced ? b.reducedAt : b.at;
        for (int r = 0; r < rows; ++r) {
            double sum;
            if (b.T == nullptr) {
                sum = from[fromAt + r];
            } else {
                sum = 0.0;
                const int terms = toReduced ? b.n : b.m;
                for (int q = 0; q < terms; ++q)
                    sum += (toReduced ? (*b.T)(q, r) : (*b.T)(r, q)) * from[fromAt + q];
            }
            to[toAt + r] = sum;
        }
    }
}

const Vector& TransformationFE::getResidual(Integrator* theIntegrator) {
    blockProducts(FE_Element::getResidual(theIntegrator), *modifiedResidual, true);
    return *modifiedResidual;
}

int TransformationFE::transformResponse(const Vector& modified, Vector& element) const {
    blockProducts(modified, element, false);
    return 0;
}

const Vector& TransformationFE::getTangForce(const Vector&, double) {
    std::cerr << "TransformationFE::getTangForce() - not yet implemented\n";
    modifiedResidual->Zero();
    return *modifiedResidual;
}

const Vector& TransformationFE::reducedProduct(const Vector& x) {
    Vector& reduced = localScratch<TransformationFE>(numModifiedDOF);
    for (int i = 0; i < numModifiedDOF; ++i) {
        const int e = modifiedID(i);
        reduced[i] = e >= 0 && e < x.size() ? x(e) : 0.0;
    }
    modifiedResidual->addMatrixVector(0.0, *modifiedTangent, reduced, 1.0);
    return *modifiedResidual;
}

// The factor is not applied: the force is that of the matrix alone.
const Vector& TransformationFE::forceOf(AddToTangent add, const Vector& x) {
    FE_Element::zeroTangent();
    (this->*add)(1.0);
    transformMatrix(FE_Element::getTangent(nullptr));
    return reducedProduct(x);
}

const Vector& TransformationFE::getK_Force(const Vector& x, double) { return forceOf(&FE_Element::addKtToTang, x); }
const Vector& TransformationFE::getC_Force(const Vector& x, double) { return forceOf(&FE_Element::addCtoTang, x); }
const Vector& TransformationFE::getM_Force(const Vector& x, double) { return forceOf(&FE_Element::addMtoTang, x); }

void TransformationFE::addElementForce(const Vector& x, double fact, bool mass) {
    if (fact == 0.0) return;
    for (int i = 0; i < numModifiedDOF; ++i) {
        const int e = modifiedID(i);
        (*modifiedResidual)[i] = e >= 0 && e < x.size() ? x(e) : 0.0;
    }
    Vector& response = localScratch<FE_Element>(numElementDOF);
    transformResponse(*modifiedResidual, response);
    if (mass)
        FE_Element::addLocalM_Force(response, fact);
    else
        FE_Element::addLocalD_Force(response, fact);
}

void TransformationFE::addM_Force(const Vector& accel, double fact) { addElementForce(accel, fact, true); }
void TransformationFE::addD_Force(const Vector& vel, double fact) { addElementForce(vel, fact, false); }

const Vector& TransformationFE::getLastResponse() {
    Integrator* theIntegrator = getLastIntegrator();
    if (theIntegrator == nullptr) {
        modifiedResidual->Zero();
        std::cerr << "WARNING  TransformationFE::getLastResponse()" << " No Integrator yet passed\n";
        return *modifiedResidual;
    }
    if (theIntegrator->getLastResponse(*modifiedResidual, modifiedID) < 0)
        std::cerr << "WARNING TransformationFE::getLastResponse(void)"
                  << " - the Integrator had problems with getLastResponse()\n";
    return *modifiedResidual;
}
