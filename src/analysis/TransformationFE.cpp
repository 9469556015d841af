/*
 * Presents an element in the reduced DOF sets of its nodes' groups, leaving the element's own
 * matrices and vectors to the FE_Element base. The constructor collects the groups, and setID then
 * fixes the reduced size and equation numbers; the reduced storage is sized from that, so setID
 * has to succeed before anything is formed. For each forming call blocksOf lays out the node
 * blocks, and transformMatrix and blockProducts multiply through them. Results are references into
 * the AssemblyWork passed in, so a caller uses or copies them before the next forming in that
 * work.
 */
#include "analysis/TransformationFE.h"

#include <iostream>

#include "analysis/AssemblyWork.h"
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
    // Borrowed from the node's group, null for a group without a transformation; the blocks are
    // laid out afresh for each product, so the pointer is not kept across a renumbering.
    const Matrix* T;
    int n, m, at, reducedAt;
};

// The blocks of the element being formed and the products of one block, in
// the assembling thread's work: grown to the largest element, never shrunk.
struct BlockWork {
    std::vector<Block> blocks;
    std::vector<double> products;
};

// The vector returned can be longer than n and still holds the previous block's values, so the
// caller indexes it by its own block's stride and writes each entry before reading it.
std::vector<double>& products(BlockWork& work, std::size_t n) {
    if (work.products.size() < n) work.products.resize(n);
    return work.products;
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
        // A missing group is stored as null to keep nodeGroups in step with the element's node
        // list; setID later refuses the element for it.
        nodeGroups.push_back(group);
    }
}

// The groups are held by bare pointer and are not deleted here.
TransformationFE::~TransformationFE() = default;

Matrix& TransformationFE::modifiedTangentIn(AssemblyWork& work) const {
    return work.tangent(AssemblyWork::Kind::TransformationFE, numModifiedDOF);
}

Vector& TransformationFE::modifiedResidualIn(AssemblyWork& work) const {
    return work.residual(AssemblyWork::Kind::TransformationFE, numModifiedDOF);
}

const ID& TransformationFE::getID() const {
    if (!idSet) std::cerr << "WARNING TransformationFE::getID() called before setID()\n";
    return modifiedID;
}

// Works in two passes: the first checks every node and adds up the reduced size, the second copies
// the groups' equation numbers. Nothing is changed until the checks have passed, so after a
// negative return (-2 for a missing group, -3 for a size that does not fit) the earlier numbering
// still stands.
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
        // The element may use fewer DOFs than the node has, since only the first n rows of T
        // enter, but not more.
        if ((T != nullptr && n > T->rowCount()) || (T == nullptr && n > group->getID().size())) {
            std::cerr << "WARNING TransformationFE::setID() - numDOF and" << " number of dof at the DOF_Groups\n";
            return -3;
        }
        // A transformed node counts with all of T's columns, however few rows the element uses.
        // With two nodes of 3 DOFs, the second having one DOF tied to two retained ones, T is 3 x
        // 4 and the size is 3 + 4 = 7 for an element of 6 DOFs.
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
        // A transformed group's ID must have one entry per column of T, because the size was
        // counted from the columns; an ordinary group gives only its first entries, those the
        // element uses.
        const int n = nodeGroups[i]->getT() != nullptr ? id.size() : dofList(static_cast<int>(i));
        for (int k = 0; k < n; ++k) modifiedID(p++) = id(k);
    }
    numModifiedDOF = size;
    idSet = true;
    forgetPositions();
    return 0;
}

namespace {

// The blocks of an element over its node groups.
std::vector<Block>& blocksOf(const std::vector<DOF_Group*>& groups, const ID& dofList, BlockWork& work) {
    // The list is reused, so the reference returned holds only until the next call with the same
    // work.
    std::vector<Block>& b = work.blocks;
    b.clear();
    int at = 0, reducedAt = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const int n = static_cast<int>(i) < dofList.size() ? dofList(static_cast<int>(i)) : 0;
        const Matrix* T = groups[i] != nullptr ? groups[i]->getT() : nullptr;
        const int m = T != nullptr ? T->columnCount() : n;
        // The offsets are running sums in the same node order as setID, which makes reducedAt
        // agree with the positions in modifiedID. For nodes of 3 DOFs with T absent and then 3 x
        // 4, the blocks are (n 3, m 3, at 0, reducedAt 0) and (n 3, m 4, at 3, reducedAt 3).
        b.push_back({T, n, m, at, reducedAt});
        at += n;
        reducedAt += m;
    }
    return b;
}

}  // namespace

// Block (i, j) of the reduced matrix is Ti^T Kij Tj, Ti being the first ni
// rows of node i's transformation (the node's DOFs the element uses).
const Matrix& TransformationFE::transformMatrix(const Matrix& K, AssemblyWork& work) const {
    // Each block is formed in two products, first Kij Tj and then Ti^T times that, which is
    // cheaper than one triple sum. K must not lie in the reduced tangent's storage, as that is
    // written while K is still being read.
    BlockWork& blockWork = work.scratch<BlockWork>();
    const std::vector<Block>& b = blocksOf(nodeGroups, elementDofs, blockWork);
    const double* k = K.getData();
    const int ldk = K.rowCount();
    Matrix& modifiedTangent = modifiedTangentIn(work);
    double* out = modifiedTangent.getData();
    const int ldo = numModifiedDOF;
    for (const Block& bj : b) {
        for (const Block& bi : b) {
            // tmp = Kij Tj (ni x mj), column-major.
            std::vector<double>& tmp = products(blockWork, static_cast<std::size_t>(bi.n) * bj.m);
            for (int c = 0; c < bj.m; ++c)
                for (int a = 0; a < bi.n; ++a) {
                    double sum;
                    if (bj.T == nullptr) {
                        // Without Tj the product is the block of K itself, since then mj = nj.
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
                    // Assigned rather than added: the block pairs cover the whole reduced matrix,
                    // so the shared storage needs no zeroing beforehand.
                    out[static_cast<long>(bj.reducedAt + c) * ldo + bi.reducedAt + p] = sum;
                }
        }
    }
    return modifiedTangent;
}

const Matrix& TransformationFE::getTangent(Integrator* theIntegrator, AssemblyWork& work) {
    return transformMatrix(FE_Element::getTangent(theIntegrator, work), work);
}

// Per node block: reduced = T^T element (toReduced), or element = T
// reduced; a node without T copies its entries.
void TransformationFE::blockProducts(const Vector& from, Vector& to, bool toReduced, AssemblyWork& work) const {
    // Each target entry is overwritten, so the target needs no clearing, but it must be a
    // different vector from the source.
    for (const Block& b : blocksOf(nodeGroups, elementDofs, work.scratch<BlockWork>())) {
        const int rows = toReduced ? b.m : b.n;
        const int fromAt = toReduced ? b.at : b.reducedAt;
        const int toAt = toReduced ? b.reducedAt : b.at;
        for (int r = 0; r < rows; ++r) {
            double sum;
            if (b.T == nullptr) {
                sum = from[fromAt + r];
            } else {
                sum = 0.0;
                // Going to the reduced set, the sum runs down a column of T: column (1, 0, 2) with
                // element entries (5, 7, 3) gives 5 + 0 + 6 = 11. Going back, it runs along a row
                // over the reduced entries.
                const int terms = toReduced ? b.n : b.m;
                for (int q = 0; q < terms; ++q)
                    sum += (toReduced ? (*b.T)(q, r) : (*b.T)(r, q)) * from[fromAt + q];
            }
            to[toAt + r] = sum;
        }
    }
}

const Vector& TransformationFE::getResidual(Integrator* theIntegrator, AssemblyWork& work) {
    Vector& modifiedResidual = modifiedResidualIn(work);
    blockProducts(FE_Element::getResidual(theIntegrator, work), modifiedResidual, true, work);
    return modifiedResidual;
}

// The element vector must have room for all the element's DOFs.
int TransformationFE::transformResponse(const Vector& modified, Vector& element, AssemblyWork& work) const {
    blockProducts(modified, element, false, work);
    return 0;
}

const Vector& TransformationFE::getTangForce(const Vector&, double, AssemblyWork& work) {
    std::cerr << "TransformationFE::getTangForce() - not yet implemented\n";
    Vector& modifiedResidual = modifiedResidualIn(work);
    modifiedResidual.Zero();
    return modifiedResidual;
}

const Vector& TransformationFE::reducedProduct(const Vector& x, AssemblyWork& work) {
    Vector& reduced = work.local(AssemblyWork::Kind::TransformationFE, numModifiedDOF);
    for (int i = 0; i < numModifiedDOF; ++i) {
        const int e = modifiedID(i);
        // A DOF without an equation contributes zero: numbers (4, -1, 7) pick x(4), 0 and x(7).
        reduced[i] = e >= 0 && e < x.size() ? x(e) : 0.0;
    }
    Vector& modifiedResidual = modifiedResidualIn(work);
    // Reads the reduced tangent that transformMatrix last left in this work, so forceOf has to
    // call that first.
    modifiedResidual.addMatrixVector(0.0, modifiedTangentIn(work), reduced, 1.0);
    return modifiedResidual;
}

// The factor is not applied: the force is that of the matrix alone.
const Vector& TransformationFE::forceOf(AddToTangent add, const Vector& x, AssemblyWork& work) {
    // The element matrix in work is accumulated into, so it is cleared first to leave the one
    // matrix that is added next.
    FE_Element::zeroTangent(work);
    (this->*add)(1.0, work);
    // No integrator is passed, so that the matrix just added is taken as it stands instead of an
    // integrator's combination.
    transformMatrix(FE_Element::getTangent(nullptr, work), work);
    return reducedProduct(x, work);
}

const Vector& TransformationFE::getK_Force(const Vector& x, double, AssemblyWork& work) {
    return forceOf(&FE_Element::addKtToTang, x, work);
}
const Vector& TransformationFE::getC_Force(const Vector& x, double, AssemblyWork& work) {
    return forceOf(&FE_Element::addCtoTang, x, work);
}
const Vector& TransformationFE::getM_Force(const Vector& x, double, AssemblyWork& work) {
    return forceOf(&FE_Element::addMtoTang, x, work);
}

void TransformationFE::addElementForce(const Vector& x, double fact, bool mass, AssemblyWork& work) {
    if (fact == 0.0) return;
    // The reduced residual serves here as scratch for the picked entries, so a residual formed
    // earlier in this work is lost.
    Vector& modifiedResidual = modifiedResidualIn(work);
    for (int i = 0; i < numModifiedDOF; ++i) {
        const int e = modifiedID(i);
        modifiedResidual[i] = e >= 0 && e < x.size() ? x(e) : 0.0;
    }
    // The expanded vector uses the base class's kind of local storage with the element's own DOF
    // count, apart from the reduced vector it is computed from.
    Vector& response = work.local(AssemblyWork::Kind::FE_Element, numElementDOF);
    transformResponse(modifiedResidual, response, work);
    if (mass)
        FE_Element::addLocalM_Force(response, fact, work);
    else
        FE_Element::addLocalD_Force(response, fact, work);
}

void TransformationFE::addM_Force(const Vector& accel, double fact, AssemblyWork& work) {
    addElementForce(accel, fact, true, work);
}
void TransformationFE::addD_Force(const Vector& vel, double fact, AssemblyWork& work) {
    addElementForce(vel, fact, false, work);
}

const Vector& TransformationFE::getLastResponse(AssemblyWork& work) {
    Integrator* theIntegrator = getLastIntegrator();
    Vector& modifiedResidual = modifiedResidualIn(work);
    if (theIntegrator == nullptr) {
        modifiedResidual.Zero();
        std::cerr << "WARNING  TransformationFE::getLastResponse()" << " No Integrator yet passed\n";
        return modifiedResidual;
    }
    // A failure is only reported; the vector is returned with whatever the integrator left in it.
    if (theIntegrator->getLastResponse(modifiedResidual, modifiedID) < 0)
        std::cerr << "WARNING TransformationFE::getLastResponse(void)"
                  << " - the Integrator had problems with getLastResponse()\n";
    return modifiedResidual;
}
