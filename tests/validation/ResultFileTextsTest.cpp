// Names a script gives in letters beyond ASCII (the model, the stage, the
// physical groups, the text of a failed statement) read back as written from
// the result file: every text the file holds, dataset or attribute, and every
// name of a link in it declares UTF-8, walked over the whole file rather than
// a list of the datasets known to hold user text.
#include <gtest/gtest.h>

#include <hdf5.h>

#include <set>
#include <string>
#include <vector>

#include "../output/H5FileReader.h"
#include "VeskRun.h"

namespace {

const char* const script = R"(model name "my model é";
add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 10*MPa poisson_ratio = 0.25;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (1*m, 1*m, 0*m) with 3 dofs;
add node No 4 at (0*m, 1*m, 0*m) with 3 dofs;
add node No 5 at (0*m, 0*m, 1*m) with 3 dofs;
add node No 6 at (1*m, 0*m, 1*m) with 3 dofs;
add node No 7 at (1*m, 1*m, 1*m) with 3 dofs;
add node No 8 at (0*m, 1*m, 1*m) with 3 dofs;
add element No 1 type 8NodeBrick with nodes (5, 6, 7, 8, 1, 2, 3, 4) use material No 1;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs uy uz;
fix node No 3 dofs uz;
fix node No 4 dofs ux uz;
define physical_node_group "bäse";
add nodes (1, 2, 3, 4) to physical_node_group "bäse";
define physical_element_group "sölo";
add elements (1) to physical_element_group "sölo";
label = "façade" * 2;
new loading stage "stage ü 1";
add load No 5 to node No 5 type linear Fz = -1*kN;
define convergence test Norm_Unbalance tolerance = 1e-6 maximum_iterations = 20 verbose_level = 0;
define algorithm Newton;
define solver UMFPack;
define load factor increment 1;
simulate 1 steps using static algorithm;
bye;
)";

struct Walk {
    std::vector<std::string> notUtf8;  // the texts and names that declare another character set
    std::set<std::string> links;       // every link name met
};

void checkType(hid_t type, const std::string& what, Walk& walk) {
    if (H5Tget_class(type) == H5T_STRING && H5Tget_cset(type) != H5T_CSET_UTF8) walk.notUtf8.push_back(what);
}

herr_t visitAttribute(hid_t location, const char* name, const H5A_info_t*, void* data) {
    Walk& walk = *static_cast<Walk*>(data);
    const hid_t attribute = H5Aopen(location, name, H5P_DEFAULT);
    const hid_t type = H5Aget_type(attribute);
    checkType(type, std::string("attribute ") + name, walk);
    H5Tclose(type);
    H5Aclose(attribute);
    return 0;
}

herr_t visitLink(hid_t group, const char* name, const H5L_info_t* info, void* data) {
    Walk& walk = *static_cast<Walk*>(data);
    walk.links.insert(name);
    if (info->cset != H5T_CSET_UTF8) walk.notUtf8.push_back(std::string("link ") + name);
    H5O_info_t object;
    if (H5Oget_info_by_name2(group, name, &object, H5O_INFO_BASIC, H5P_DEFAULT) < 0) return 0;
    if (object.type == H5O_TYPE_DATASET) {
        const hid_t dataset = H5Dopen2(group, name, H5P_DEFAULT);
        const hid_t type = H5Dget_type(dataset);
        checkType(type, std::string("dataset ") + name, walk);
        H5Tclose(type);
        H5Aiterate2(dataset, H5_INDEX_NAME, H5_ITER_NATIVE, nullptr, visitAttribute, data);
        H5Dclose(dataset);
    } else if (object.type == H5O_TYPE_GROUP) {
        const hid_t inner = H5Gopen2(group, name, H5P_DEFAULT);
        H5Aiterate2(inner, H5_INDEX_NAME, H5_ITER_NATIVE, nullptr, visitAttribute, data);
        H5Gclose(inner);
    }
    return 0;
}

}  // namespace

TEST(ResultFileTexts, EveryTextAndNameOfTheFileIsUtf8AndReadsAsTheScriptGaveIt) {
    const VeskRun run = runVesk("result_file_texts", script);
    // The one failed statement (a text times a number) is counted.
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string file = (run.folder / "my model é_stage_ü_1.h5.zuvoutput").string();
    {
        H5FileReader f(file);
        ASSERT_TRUE(f.ok()) << run.output;
        EXPECT_EQ(f.text("Model_Name"), "my model é");
        EXPECT_EQ(f.text("Stage_Name"), "stage_ü_1");
    }
    const hid_t h5 = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    ASSERT_GE(h5, 0);
    Walk walk;
    H5Aiterate2(h5, H5_INDEX_NAME, H5_ITER_NATIVE, nullptr, visitAttribute, &walk);
    H5Lvisit(h5, H5_INDEX_NAME, H5_ITER_NATIVE, visitLink, &walk);
    // The failed statement, as written, in its attribute.
    const hid_t attribute = H5Aopen(h5, "First_Failed_Statement", H5P_DEFAULT);
    ASSERT_GE(attribute, 0);
    const hid_t type = H5Aget_type(attribute);
    std::string text(H5Tget_size(type), '\0');
    H5Aread(attribute, type, text.data());
    H5Tclose(type);
    H5Aclose(attribute);
    H5Fclose(h5);
    EXPECT_NE(text.find("label = \"façade\" * 2;"), std::string::npos) << text;
    EXPECT_TRUE(walk.notUtf8.empty()) << walk.notUtf8.front() << " and " << walk.notUtf8.size() - 1 << " more";
    EXPECT_EQ(walk.links.count("Model/Physical_Groups/Physical_Node_Groups/bäse"), 1u);
    EXPECT_EQ(walk.links.count("Model/Physical_Groups/Physical_Element_Groups/sölo"), 1u);
    EXPECT_GT(walk.links.size(), 20u) << "the file was not walked";
}
