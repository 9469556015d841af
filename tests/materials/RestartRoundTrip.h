#ifndef VESK_TESTS_MATERIALS_RESTARTROUNDTRIP_H
#define VESK_TESTS_MATERIALS_RESTARTROUNDTRIP_H

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include <unistd.h>

#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "materials/cosserat/Cosserat3DMaterial.h"
#include "materials/nd/NDMaterial.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/nd/NDMaterialST.h"

// The broker's empty material of a class tag, of the interface of `material`.
inline NDMaterialLT* brokerMaterial(FEM_ObjectBroker& broker, const NDMaterialLT& material) {
    return broker.getNewNDMaterialLT(material.getClassTag());
}
inline NDMaterial* brokerMaterial(FEM_ObjectBroker& broker, const NDMaterial& material) {
    return broker.getNewNDMaterial(material.getClassTag());
}
inline NDMaterialST* brokerMaterial(FEM_ObjectBroker& broker, const NDMaterialST& material) {
    return broker.getNewNDMaterialST(material.getClassTag());
}
inline Cosserat3DMaterial* brokerMaterial(FEM_ObjectBroker& broker, const Cosserat3DMaterial& material) {
    return broker.getNewCosserat3DMaterial(material.getClassTag());
}

// Writes a material's restart record to a file and reads it into the empty
// object that the broker makes for its class tag, as a restart does; the
// result is of the material's interface (NDMaterial, NDMaterialLT,
// NDMaterialST or Cosserat3DMaterial).
template <class M>
auto restartRoundTrip(M& material) {
    using Interface = std::remove_pointer_t<decltype(brokerMaterial(std::declval<FEM_ObjectBroker&>(), material))>;
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("vesk_material_restart_" + std::to_string(::getpid())))
                                 .string();
    {
        Serialization_output_Channel out(file);
        EXPECT_EQ(material.sendSelf(3, out), 0);
        out.close();
    }
    FEM_ObjectBroker broker;
    std::unique_ptr<Interface> back(brokerMaterial(broker, material));
    EXPECT_NE(back, nullptr) << "no broker entry for class tag " << material.getClassTag();
    if (back) {
        Serialization_input_Channel in(file);
        EXPECT_EQ(back->receiveSelf(3, in, broker), 0);
        in.close();
    }
    std::filesystem::remove(file);
    return back;
}

// The trial stress, strain and tangent of two materials (of one interface)
// agree exactly.
template <class A, class B>
void expectSameTrialState(const A& a, const B& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(a.getStressTensor()(i, j), b.getStressTensor()(i, j)) << "stress " << i << j;
            EXPECT_EQ(a.getStrainTensor()(i, j), b.getStrainTensor()(i, j)) << "strain " << i << j;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l)
                    EXPECT_EQ(a.getTangentTensor()(i, j, k, l), b.getTangentTensor()(i, j, k, l))
                        << "tangent " << i << j << k << l;
        }
}

#endif
