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

// The material-point tests drive the model's own material, which keeps the
// state a test leaves. Before a test drives `material` (tag `tag`): when an
// earlier test of this model drove it, a warning, once for this test, that
// it starts from the state that test left, naming `state` (its stress and
// strain as "stress (xx, yy, zz, xy, xz, yz) = (...) Pa, strain (...) = (...)"
// or the like) and `path` (what the test does from there); then the material
// is noted as driven. True when it warned.
bool warn_of_material_point_start(const char* command, const void* material, int tag, const std::string& state,
                                  const std::string& path);
// The materials that material-point tests of this model drove, set back to
// their start (revertToStart), as a new elastic loading case sets back every
// material point of the model: a test after it starts from the material's
// start and is not warned of an earlier one.
void set_back_tested_materials();
// The state text of warn_of_material_point_start for a stress and a strain
// of six components each (xx, yy, zz, xy, xz, yz).
std::string material_point_state(const double stress[6], const double strain[6]);
// The same for a material of the index-notation interface.
class NDMaterialLT;
std::string material_point_state(const NDMaterialLT& material);

// A step that the material refused in a material-point test, in one line:
// "Error: (command) material N (type T): STEP is not taken: CAUSE; the test
// stops, its files hold the steps before it." CAUSE is what the material
// left for the test (MaterialPointCause, open while the test drives it), or
// `otherwise` where it left none (its own line, above, says why).
void tell_step_not_taken(const char* command, const NDMaterialLT& material, const std::string& step,
                         const char* otherwise);
