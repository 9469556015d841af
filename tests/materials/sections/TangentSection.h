/*
 * Gives a test a section without any response of its own: the getters hand back references to
 * public members, so what a test writes into them shows at the next call. One matrix serves as
 * both present and initial tangent.
 */
#ifndef VESK_TESTS_MATERIALS_SECTIONS_TANGENTSECTION_H
#define VESK_TESTS_MATERIALS_SECTIONS_TANGENTSECTION_H

// A section of any order whose tangent and response codes a test sets; every
// optional operation keeps the interface's default.
#include "materials/sections/SectionForceDeformation.h"

class TangentSection : public SectionForceDeformation {
public:
    TangentSection(int tag, int order) : SectionForceDeformation(tag, 999), k(order, order), e(order), s(order) {}
    const Vector& getSectionDeformation() override { return e; }
    const Vector& getStressResultant() override { return s; }
    const Matrix& getSectionTangent() override { return k; }
    const Matrix& getInitialTangent() override { return k; }
    int commitState() override { return 0; }
    int revertToLastCommit() override { return 0; }
    int revertToStart() override { return 0; }
    // The copy takes the tag and order but not the tangent, vectors or codes a test has set.
    SectionForceDeformation* getCopy() override { return new TangentSection(getTag(), k.rowCount()); }
    const ID& getType() override { return code; }
    int getOrder() const override { return k.rowCount(); }
    void Print(std::ostream&, int) override {}
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    // Its row count is the section's order.
    Matrix k;
    Vector e, s;
    ID code;
};

#endif
