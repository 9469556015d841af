// The start of a material-point test on a material that an earlier test of
// the model drove: it goes on from the state that test left, and says so;
// a new elastic loading case sets such materials back to their start.

#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "commands/helpers.h"
#include "commands/material_point_materials.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "materials/nd/NDMaterial.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/uniaxial/UniaxialMaterial.h"

namespace {

// The materials a test has driven (the address of the model's own material,
// as the test took it from its store), each with the model's clear count at
// the time, and its number: a material of a model cleared since is another
// one, whatever its address.
struct Driven {
    int clearCount = 0;
    int tag = 0;
};

std::map<const void*, Driven>& driven()
{
    static std::map<const void*, Driven> materials;
    return materials;
}

void writeSix(std::ostream& out, const double values[6])
{
    out << "(";
    for (int c = 0; c < 6; ++c)
        out << (c == 0 ? "" : ", ") << values[c];
    out << ")";
}

} // namespace

std::string material_point_state(const double stress[6], const double strain[6])
{
    std::ostringstream text;
    text << "stress (xx, yy, zz, xy, xz, yz) = ";
    writeSix(text, stress);
    text << " Pa, strain = ";
    writeSix(text, strain);
    return text.str();
}

std::string material_point_state(const NDMaterialLT& material)
{
    double sigma[6], epsilon[6];
    test_state_components(material.getStressTensor(), sigma);
    test_state_components(material.getStrainTensor(), epsilon);
    return material_point_state(sigma, epsilon);
}

bool warn_of_material_point_start(const char* command, const void* material, int tag, const std::string& state,
                                  const std::string& path)
{
    const int clearCount = theDomain.getClearCount();
    const auto found = driven().find(material);
    const bool warned = found != driven().end() && found->second.clearCount == clearCount;
    if (warned)
        std::cerr << "WARNING: (" << command << ") material " << tag
                  << " was driven by an earlier material-point test of this model and keeps the state it left: "
                     "this test starts from "
                  << state << ", not from the material's start; " << path
                  << ". To test the material from its start, add it again under a number of its own."
                  << std::endl;
    driven()[material] = Driven{clearCount, tag};
    return warned;
}

void set_back_tested_materials()
{
    const int clearCount = theDomain.getClearCount();
    for (const auto& [address, entry] : driven()) {
        if (entry.clearCount != clearCount)
            continue;
        // The material is set back only where its store still holds it under
        // its number (one removed since is no longer the model's).
        if (NDMaterial* older = theDomain.getNDMaterial(entry.tag); older != nullptr && older == address)
            older->setBackToStart();
        else if (NDMaterialLT* index = theDomain.getNDMaterialLT(entry.tag); index != nullptr && index == address)
            index->revertToStart();
        else if (UniaxialMaterial* uniaxial = theDomain.getUniaxialMaterial(entry.tag);
                 uniaxial != nullptr && uniaxial == address)
            uniaxial->setBackToStart();
    }
    driven().clear();
}
