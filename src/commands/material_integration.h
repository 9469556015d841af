#ifndef VESK_COMMANDS_MATERIAL_INTEGRATION_H
#define VESK_COMMANDS_MATERIAL_INTEGRATION_H

// Where an elastoplastic material and the integration settings first meet,
// a class that cannot integrate with them is refused once, with the methods
// it takes and the statement that chooses one (material_integration.cpp).

#include "tensors/ltensor/Marray/Marray.h"

class NDMaterialLT;
struct IntegrationSettings;

// True, after one message per class, when a material of the model that reads
// the process-wide settings does not take the method of `settings`; the
// message ends with `consequence`. For the statement that chooses them.
bool refused_for_materials(const IntegrationSettings& settings, const char* command, const char* consequence);

// True, after its message, when a new material cannot integrate with the
// method chosen before it (no method chosen yet is not refused here). For
// the statements that make a material.
bool refused_new_material(const NDMaterialLT& material, const char* command);

// True, after one message per class, when an element of the model integrates
// a material that cannot integrate with the settings it reads (no method
// chosen, a method its class does not take): nothing has run, and the
// analysis can be asked for again once a method is chosen. For the start of
// every analysis that integrates materials.
bool refused_for_material_integration(const char* command);

// True, after its message, when the material of a material-point test cannot
// integrate with the settings it reads (no method chosen, a method its class
// does not take): the test is not run.
bool refused_material_for_test(const NDMaterialLT& material, const char* command);

// True, after its message, when `stress`, which the statement `command`
// gives the material to start from (`given` names it: "sigma0", "its
// initial stress"), lies outside the material's yield surface
// (NDMaterialLT::startOutsideSurface); the message names the stress, the
// material and how far beyond its surface the stress lies, and ends with
// `consequence`.
bool refused_start_outside_surface(const NDMaterialLT& material, const DTensor2& stress, const char* command,
                                   const char* given, const char* consequence);

// The integration settings of every material family back at their start
// (no method chosen), for the wipe: a new model chooses its own, and an
// analysis of elastoplastic materials without that statement is refused as
// in a script of its own.
void forget_integration_settings();

#endif
