#ifndef VESK_TESTS_MATERIALS_RESTARTROUNDTRIP_H
#define VESK_TESTS_MATERIALS_RESTARTROUNDTRIP_H

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "materials/nd/NDMaterialLT.h"

// Writes a material's restart record to a file and reads it into the empty
// object that the broker makes for its class tag, as a restart does.
inline std::unique_ptr<NDMaterialLT> restartRoundTrip(NDMaterialLT& material) {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("vesk_material_restart_" + std::to_string(::getpid())))
                                 .string();
    {
        Serialization_output_Channel out(file);
        EXPECT_EQ(material.sendSelf(3, out), 0);
        out.close();
    }
    FEM_ObjectBroker broker;
    std::unique_ptr<NDMaterialLT> back(broker.getNewNDMaterialLT(material.getClassTag()));
    EXPECT_NE(back, nullptr) << "no broker entry for class tag " << material.getClassTag();
    if (back) {
        Serialization_input_Channel in(file);
        EXPECT_EQ(back->receiveSelf(3, in, broker), 0);
        in.close();
    }
    std::filesystem::remove(file);
    return back;
}

// The trial stress, strain and tangent of two materials agree exactly.
inline void expectSameTrialState(const NDMaterialLT& a, const NDMaterialLT& b) {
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
