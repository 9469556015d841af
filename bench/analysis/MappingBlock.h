#ifndef VESK_BENCH_ANALYSIS_MAPPINGBLOCK_H
#define VESK_BENCH_ANALYSIS_MAPPINGBLOCK_H

// A block of bricks with what numbering, sizing and assembly read: nodes,
// DOFs and a stiffness, nothing computed.

#include <memory>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// An eight-node brick of 3 DOFs per node whose stiffness is one full
// symmetric 24 x 24 matrix shared by all.
class MappingBrick : public Element {
public:
    MappingBrick(int tag, const int nodeTags[8]) : Element(tag, 9002), nodes(8), dofs(8) {
        for (int i = 0; i < 8; ++i) {
            nodes(i) = nodeTags[i];
            dofs(i) = 3;
        }
    }
    int getNumExternalNodes() const override { return 8; }
    const ID& getExternalNodes() override { return nodes; }
    Node** getNodePtrs() override { return nullptr; }
    int getNumDOF() override { return 24; }
    const ID& getDofList() override { return dofs; }
    int revertToLastCommit() override { return 0; }
    const Matrix& getTangentStiff() override { return stiffness(); }
    const Matrix& getInitialStiff() override { return stiffness(); }
    void zeroLoad() override {}
    int addLoad(ElementalLoad*, double) override { return 0; }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }
    const Vector& getResistingForce() override {
        static const Vector r(24);
        return r;
    }

private:
    static const Matrix& stiffness() {
        static const Matrix k = [] {
            Matrix s(24, 24);
            for (int j = 0; j < 24; ++j)
                for (int i = 0; i < 24; ++i) s(i, j) = i == j ? 100.0 : 1.0 / (1.0 + i + j);
            return s;
        }();
        return k;
    }
    ID nodes;
    ID dofs;
};

// nx x ny x nz bricks of unit size; the nodes of the face z = 0 (base) or
// x = 0 (end) are fixed.
enum class FixedFace { Base, End };

inline std::unique_ptr<Domain> mappingBlock(int nx, int ny, int nz, FixedFace fixed) {
    auto domain = std::make_unique<Domain>();
    auto tag = [nx, ny](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                domain->addNode(new Node(tag(i, j, k), 3, i, j, k));
                if ((fixed == FixedFace::Base ? k : i) == 0)
                    for (int d = 0; d < 3; ++d)
                        domain->addSP_Constraint(new SP_Constraint(0, tag(i, j, k), d, 0.0, true));
            }
    int e = 1;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int corners[8] = {tag(i, j, k),         tag(i + 1, j, k),         tag(i + 1, j + 1, k),
                                        tag(i, j + 1, k),     tag(i, j, k + 1),         tag(i + 1, j, k + 1),
                                        tag(i + 1, j + 1, k + 1), tag(i, j + 1, k + 1)};
                domain->addElement(new MappingBrick(e++, corners));
            }
    return domain;
}

#endif
