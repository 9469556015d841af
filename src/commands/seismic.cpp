#include "commands/seismic.h"

#include <cmath>
#include <iostream>
#include <limits>

#include "commands/continuation.h"
#include "commands/parameter_ranges.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/LoadPattern.h"
#include "seismic/DRM_load_from_wave_field.h"
#include "seismic/WaveField.h"

namespace {

// Both wave-field commands: the soil profile file has four columns, or five
// (with Vp, scaled like Vs) when `withVp`.
int add_wave_field_from_files(bool withVp, int number, const std::string& acceleration_filename,
                              double unit_of_acceleration, const std::string& displacement_filename,
                              double unit_of_displacement, double add_compensation_time, double acceleration_depth,
                              int within_soil_layer, const std::string& soil_profile_filename, double unit_of_Vs,
                              double unit_rho, double unit_damp, double unit_thickness) {
    const char* command = withVp ? "add wave field type Wave1C" : "add wave field";
    // A number taken is refused before the inputs are read: the stored field
    // stays, and nothing else is said.
    if (refused_wave_field_number(command, number, false)) return -1;
    // The values before the files: a value out of its range reads no file. A
    // depth above the surface is told in the field's own lines first.
    if (acceleration_depth < -std::numeric_limits<double>::min())
        WaveField::print_negative_motion_depth_lines(acceleration_depth);
    if (!ranges_hold(command, "Wave field", number,
                     parameter_ranges::fault_of(withVp ? "add_wave_field_1C" : "add_wave_field",
                                                {acceleration_filename, unit_of_acceleration, displacement_filename,
                                                 unit_of_displacement, add_compensation_time, acceleration_depth,
                                                 within_soil_layer, soil_profile_filename, unit_of_Vs, unit_rho,
                                                 unit_damp, unit_thickness})))
        return -1;
    Domain::Owned<WaveField> field = WaveField::create(number);
    // Each set-up step reports what it cannot use; the field is stored all
    // the same (using it then says what it lacks), but the statement fails.
    bool usable = field->set_motions(acceleration_filename, displacement_filename, unit_of_acceleration,
                                     unit_of_displacement) >= 0;
    const int profile = withVp ? field->set_soil_profile_Vs_and_Vp(soil_profile_filename, unit_of_Vs, unit_of_Vs,
                                                                   unit_rho, unit_damp, unit_thickness)
                               : field->set_soil_profile(soil_profile_filename, unit_of_Vs, unit_rho, unit_damp,
                                                         unit_thickness);
    usable = profile >= 0 && usable;
    // A negative depth lies above the surface: refused, not read as its mirror.
    usable = field->set_motion_depth(acceleration_depth, 1.0) >= 0 && usable;
    // An outcrop record is the motion at its depth below the free surface of
    // a half-space of the bedrock; at depth 0 it is the usual outcrop motion.
    if (within_soil_layer == 1 && acceleration_depth > 1e-5)
        std::cerr << "WARNING!!! (" << command << ") wave field # " << number
                  << ": an equivalent_rock_outcropping record at acceleration_depth = " << acceleration_depth
                  << " m is read as the motion " << acceleration_depth
                  << " m below the free surface of a half-space of the bedrock (a borehole record in outcropping "
                     "rock), not as the outcrop motion of the bedrock under the layers. For the outcrop motion of "
                     "the bedrock, give acceleration_depth = 0*m."
                  << std::endl;
    // A refused compensation time stores nothing; on a field without a
    // motion there is nothing to pad, and the field is stored as it is.
    const bool hasMotion = field->get_Ntime() >= 2 && field->get_time_step() > 0.0;
    if (field->set_motion_compensation_time(add_compensation_time) < 0 &&
        (hasMotion || !(add_compensation_time >= 0.0)))
        return -1;
    // A profile whose transfer the record's frequencies carry past the
    // doubles is refused before any motion is computed. Without a profile
    // there is no column to carry the record down: the refusal above said
    // why, and a command that uses the field says so.
    const bool transferable = profile >= 0 && field->check_transfer() >= 0;
    usable = usable && transferable;
    if (within_soil_layer == 1 && transferable) field->deconvolution2bedrock();
    if (theDomain.addWaveField(number, field) < 0) return -1;
    if (!usable) {
        std::cerr << "Error: (" << command << ") wave field # " << number
                  << " is stored, but its input above could not be used; a command that uses it will say what "
                     "it lacks"
                  << std::endl;
        return -1;
    }
    return 0;
}

}  // namespace

int add_wave_field(int number, std::string acceleration_filename, double unit_of_acceleration,
                   std::string displacement_filename, double unit_of_displacement, double add_compensation_time,
                   double acceleration_depth, int within_soil_layer, std::string soil_profile_filename,
                   double unit_of_Vs, double unit_rho, double unit_damp, double unit_thickness) {
    return add_wave_field_from_files(false, number, acceleration_filename, unit_of_acceleration,
                                     displacement_filename, unit_of_displacement, add_compensation_time,
                                     acceleration_depth, within_soil_layer, soil_profile_filename, unit_of_Vs,
                                     unit_rho, unit_damp, unit_thickness);
}

int add_wave_field_1C(int number, std::string acceleration_filename, double unit_of_acceleration,
                      std::string displacement_filename, double unit_of_displacement, double add_compensation_time,
                      double acceleration_depth, int within_soil_layer, std::string soil_profile_filename,
                      double unit_of_Vs, double unit_rho, double unit_damp, double unit_thickness) {
    return add_wave_field_from_files(true, number, acceleration_filename, unit_of_acceleration,
                                     displacement_filename, unit_of_displacement, add_compensation_time,
                                     acceleration_depth, within_soil_layer, soil_profile_filename, unit_of_Vs,
                                     unit_rho, unit_damp, unit_thickness);
}

bool refused_wave_field_number(const char* command, int number, bool inclined) {
    // Both kinds of wave field share one set of numbers: a statement names a
    // wave field by its number alone.
    const bool taken_1d = theDomain.getWaveFields()->count(number) != 0;
    const bool taken_inclined = theDomain.getInclineWaveFields()->count(number) != 0;
    if (!taken_1d && !taken_inclined) return false;
    const char* kind = (taken_inclined == inclined) ? "a wave field "
                       : taken_inclined            ? "an inclined plane wave field (type Inclined_Plane_Wave) "
                                                   : "a one-dimensional wave field (add wave field) ";
    std::cerr << "Error: " << command << " # " << number << ": " << kind << number
              << " exists already: give the field a number of its own; it is not added (the stored field stays)."
              << std::endl;
    return true;
}

int remove_wave_field(int number) {
    if (theDomain.getWaveFields()->count(number) == 0) {
        std::cerr << "Error: (remove wave field) ";
        if (theDomain.getInclineWaveFields()->count(number) != 0)
            std::cerr << "wave field " << number
                      << " is an inclined plane wave field (type Inclined_Plane_Wave), which this statement does not "
                         "remove (it removes the one-dimensional fields of add wave field)";
        else
            std::cerr << "wave field " << number
                      << " does not exist: give the number of a wave field of the model (add wave field No "
                      << number << " ...)";
        std::cerr << "; nothing is removed." << std::endl;
        return -1;
    }
    Domain::Owned<WaveField> field = theDomain.removeWaveField(number);
    if (field == nullptr) return -1;
    // A DRM load pattern keeps using the wave fields it was given: such a
    // field goes back into the model.
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        const auto* drm = dynamic_cast<const DRM_load_from_wave_field*>(pattern);
        if (drm != nullptr && drm->uses(field.get())) {
            std::cerr << "Error: (remove wave field) wave field # " << number
                      << " gives the free-field motions of DRM load pattern # " << pattern->getTag()
                      << "; remove that load first (remove load # " << pattern->getTag() << ";)" << std::endl;
            theDomain.addWaveField(number, field);
            return -1;
        }
    }
    return 0;
}

void note_wave_field_not_restored(int number) {
    const std::string& file = restart_file_of_model();
    if (file.empty()) return;
    std::cerr << " The model was read from the restart file \"" << file
              << "\", which does not carry the model's wave fields (a DRM load pattern it holds keeps its own): "
                 "define wave field # "
              << number << " again (add wave field No " << number << " ...) after the restart." << std::endl;
}

int generate_wave_propagation_results_at_depth(int number, double depth, std::string filename) {
    const char* command = "generate wave propagation results";
    // Looked up without the stores' own lines, which name the store.
    const bool plain = theDomain.getWaveFields()->count(number) != 0;
    WaveField* field = plain ? theDomain.getWaveField(number) : nullptr;
    // Inclined plane wave fields share the numbers of the others, and their
    // motion changes along the surface as well as with depth: no motion of
    // a depth alone is theirs to write.
    if (!plain && theDomain.getInclineWaveFields()->count(number) != 0) {
        std::cerr << "Error: (" << command << ") wave field No " << number
                  << " is an inclined plane wave field (type Inclined_Plane_Wave), whose motion changes along the "
                     "surface as well as with depth: this statement writes the motion at a depth of a vertically "
                     "travelling wave field (add wave field ..., or type Wave1C). Write an inclined field's motions "
                     "at the nodes of a DRM layer: generate domain reduction method motion file from inclined wave "
                     "field No "
                  << number << " ...; no file is written." << std::endl;
        return -1;
    }
    if (field == nullptr) {
        std::cerr << "Error: (" << command << ") wave field No " << number << " does not exist: add it (add wave "
                  << "field No " << number << " ...) before this statement; no file is written." << std::endl;
        note_wave_field_not_restored(number);
        return -1;
    }
    if (depth < -1e-5) {
        std::cerr << "Error: (" << command << ") depth = " << depth << " m lies above the soil surface of wave field No "
                  << number << ": depths are measured down from the surface (0) and are not negative; give a "
                  << "depth of 0 or more; no file is written." << std::endl;
        return -1;
    }
    const double d = std::fabs(depth);
    // A field without a soil profile says so once, here.
    if (field->add_compute_depth(d) < 0 || field->compute() < 0) return -1;
    return field->write_wave_at_depth(d, filename) < 0 ? -1 : 0;
}
