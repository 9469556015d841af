// Messages name an element by the type word of the statement that makes it
// (add element No 1 type 8NodeBrick_upU ...), not by its class. The pairs
// are those of the element statements: the class each makes, the type word
// a user writes.
#include <gtest/gtest.h>

#include <string>

#include "domain/Element.h"

TEST(ElementStatementType, IsTheTypeWordOfTheStatementThatMakesTheClass)
{
    const struct {
        const char* className;
        const char* type;
    } pairs[] = {
        // The bricks of every Gauss order are of their statement's type; the
        // order's word is left out, what follows it kept.
        {"EightNodeBrick", "8NodeBrick"},
        {"EightNodeBrickOrderOne", "8NodeBrick"},
        {"EightNodeBrickOrderSix_upU", "8NodeBrick_upU"},
        {"EightNodeBrickOrderTwoST", "8NodeBrickST"},
        {"TwentyNodeBrickOrderTwo_up", "20NodeBrick_up"},
        {"TwentySevenNodeBrickOrderThree", "27NodeBrick"},
        {"TwentySevenNodeBrick_upU", "27NodeBrick_upU"},
        {"VariableNodeBrickLT", "8_27_NodeBrick"},
        {"VariableNodeBrickOrderFour_up", "8_27_NodeBrick_up"},
        {"EightNodeBrick_fluid_incompressible_up", "8NodeBrick_fluid_incompressible_up"},
        {"Cosserat8NodeBrick", "Cosserat8NodeBrick"},
        // Line elements, shells, links.
        {"Truss", "truss"},
        {"StochasticTruss", "stochastic_shear_beam"},
        {"ShearBeam", "ShearBeam"},
        {"ElasticBeam", "beam_elastic"},
        {"ElasticBeam_Timoshenko", "beam_elastic_Timoshenko"},
        {"ElasticBeam_Timoshenko_Directional", "beam_elastic_Timoshenko_directional"},
        {"ElasticBeamLumpedMass", "beam_elastic_lumped_mass"},
        {"ElasticBeam_Corotational", "beam_elastic_corotational"},
        {"rank_one_deficient_elastic_pinned_fixed_beam", "beam_9dof_elastic"},
        {"ElastomericBearingPlasticity3d", "bearing_elastomeric_plasticity3d"},
        {"Dashpot_KelvinVoigt", "Kelvin_Voigt"},
        {"Inerter", "Inerter"},
        {"ShellMITC4", "4NodeShell_MITC4"},
        {"NewShellMITC4", "4NodeShell_NewMITC4"},
        {"ShellNLDKGQ", "4NodeShell_NLDKGQ"},
        {"FourNodeAndesShell", "4NodeShell_ANDES"},
        {"ThreeNodeAndesShell", "3NodeShell_ANDES"},
        // A class two statements make is named by both.
        {"FourNodeQuad", "ElasticFourNodeQuad or NonlinearFourNodeQuad"},
        {"DispBeamColumn3d", "BeamColumnDispFiber3d or BeamColumnDispFiber3d_Corotational"},
    };
    for (const auto& pair : pairs)
        EXPECT_EQ(elementStatementType(pair.className), pair.type) << pair.className;
}
