#pragma once
// What the material-point tests say of a material tag they cannot drive.

#include <string>

// What material `tag` is when it is no material of the index-notation
// interface: "a material of the older interface", "a plane-stress
// material", "a Cosserat material", "a single-precision material", "a
// uniaxial material", or "" when there is no material of that tag.
std::string material_point_kind(int tag);

// Why material `tag` is not one of the index-notation interface that a test
// drives, for the test's message: that it does not exist, or what it is and
// which tests take it.
std::string index_notation_material_missing(int tag);
