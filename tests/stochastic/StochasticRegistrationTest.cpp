// The stochastic classes are registered once each: the object broker makes an
// empty object of each from its fixed class tag (a restart file names them by
// it), the class list holds them, and the stochastic truss enters the result
// file's element class table with its fixed code.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "domain/ClassRegistry.h"
#include "domain/Element.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/uniaxial/UniaxialMaterial.h"
#include "output/ElementClassTable.h"

namespace {

struct Fixed {
    const char* kind;
    int tag;
    const char* name;
};

// The class tags restart files hold for these classes.
constexpr Fixed stochasticClasses[] = {
    {"ELE", 133, "StochasticTruss"},
    {"MAT", 40001, "StochasticElasticUniaxialMaterial"},
    {"MAT", 40002, "StochasticArmstrongFrederickUniaxialMaterial"},
};

int madeClassTag(const Fixed& c) {
    FEM_ObjectBroker broker;
    if (std::string_view(c.kind) == "ELE") {
        std::unique_ptr<Element> made(broker.getNewElement(c.tag));
        return made ? made->getClassTag() : -1;
    }
    std::unique_ptr<UniaxialMaterial> made(broker.getNewUniaxialMaterial(c.tag));
    return made ? made->getClassTag() : -1;
}

}  // namespace

TEST(StochasticRegistration, EachClassIsListedOnceAndMadeFromItsFixedTag) {
    const auto& listed = class_registry::registeredClasses();
    for (const Fixed& c : stochasticClasses) {
        SCOPED_TRACE(c.name);
        const auto count = std::count_if(listed.begin(), listed.end(), [&c](const auto& r) {
            return std::string_view(r.name) == c.name && std::string_view(r.kind) == c.kind && r.tag == c.tag;
        });
        EXPECT_EQ(count, 1);
        EXPECT_EQ(madeClassTag(c), c.tag);
    }
    EXPECT_TRUE(class_registry::tagClashes().empty());
}

TEST(StochasticRegistration, TrussEntersTheResultFilesTableWithItsFixedCode) {
    // Family 1, two nodes, three DOFs per node, no Gauss points or outputs.
    EXPECT_EQ(element_class_table::codeOf(133), 102300000);
    EXPECT_EQ(element_class_table::fileTable()[133], 102300000);
}
