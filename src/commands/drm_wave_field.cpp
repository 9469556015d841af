// The commands that bring one-dimensional wave fields into a model by the
// Domain Reduction Method: a DRM load pattern driven by the wave fields, and
// the DRM motion and force files the same pattern writes.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/analysis.h"
#include "commands/file_rewrite.h"
#include "commands/helpers.h"
#include "commands/seismic.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/GuardedFileDriver.h"
#include "domain/HDF5Handle.h"
#include "domain/HDF5Storage.h"
#include "domain/MissingTags.h"
#include "domain/patterns/DRMLayerCheck.h"
#include "numerics/Answers.h"
#include "seismic/DRM_load_from_wave_field.h"
#include "seismic/WaveField.h"

namespace {

// One wave field of a command: its tag and its direction as a DOF number.
struct FieldArgument {
    int tag;
    int direction;
};

const char* const motionDatasets[4] = {"Accelerations", "Displacements", "Time", "DRM Forces"};

// The datasets of a DRM file: the ones the generators read (the layer's
// elements, nodes, their coordinates and flags) and write.
const std::vector<std::string> drmFileDatasets = {"Elements",      "DRM Nodes",     "Coordinates", "Is Boundary Node",
                                                  "Accelerations", "Displacements", "Time",        "DRM Forces"};

// The tags of the command's wave fields as its failure lines list them:
// "1", "1 and No 2", "1, No 2 and No 3".
std::string tagList(const std::vector<FieldArgument>& fields)
{
    std::ostringstream s;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            s << (i + 1 == fields.size() ? " and No " : ", No ");
        s << fields[i].tag;
    }
    return s.str();
}

// Directions other than ux, uy, uz (the statement takes any DOF name) and
// axes other than x, y, z are refused before anything else happens.
bool argumentsAccepted(const char* command, const std::vector<FieldArgument>& fields, int normal)
{
    for (const FieldArgument& field : fields) {
        if (field.direction < 1 || field.direction > 3) {
            std::cerr << "Error: (" << command << ") the direction of wave field No " << field.tag
                      << " must be ux, uy or uz: a wave field moves the soil in one of the three directions; "
                         "nothing is done."
                      << std::endl;
            return false;
        }
    }
    if (normal < 1 || normal > 3) {
        std::cerr << "Error: (" << command << ") the soil surface normal must be the axis x, y or z; nothing is done."
                  << std::endl;
        return false;
    }
    return true;
}

// Two wave fields of the statement for one direction, in words ("wave fields
// No 1 and No 2 both move the soil along ux: give each direction one wave
// field"); empty when each has its own.
std::string sharedDirection(const std::vector<FieldArgument>& fields)
{
    static const char* const directions[] = {"ux", "uy", "uz"};
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (fields[i].direction == fields[j].direction)
                return "wave fields No " + std::to_string(fields[j].tag) + " and No " + std::to_string(fields[i].tag) +
                       " both move the soil along " + directions[fields[i].direction - 1] +
                       ": give each direction one wave field";
    return "";
}

// Why the statement finds no wave field `tag` among those of add wave field,
// after the line " wave field # 5 is not defined!": the field of that number
// is an inclined plane wave, whose motions reach a model only through a DRM
// file (`inclinedWay` names the statements that take it), or there is none.
std::string missingFieldCause(int tag, const std::string& inclinedWay, const char* before)
{
    std::cerr << " wave field # " << tag << " is not defined!" << std::endl;
    const std::string other = otherKindWaveFieldLine(theDomain, tag, false);
    if (!other.empty())
        return other + " (it takes the vertically travelling fields of add wave field ..., and of type Wave1C): " +
               inclinedWay;
    return "wave field No " + std::to_string(tag) + " does not exist: add it (add wave field No " +
           std::to_string(tag) + " ...) " + before;
}

// The wave fields in order; false after the message of the first missing
// one, naming the statement.
bool lookUp(const char* statement, bool forces, const std::vector<FieldArgument>& fields, const std::string& file,
            std::vector<WaveField*>& found)
{
    const auto* stored = theDomain.getWaveFields();
    for (const FieldArgument& argument : fields) {
        const auto at = stored->find(argument.tag);
        WaveField* field = at == stored->end() ? nullptr : at->second.get();
        if (field == nullptr) {
            const std::string tag = std::to_string(argument.tag);
            // An inclined field has no force file: its motions go into the
            // DRM file, and the DRM load computes the forces from them.
            const std::string way =
                forces ? "there is no force file for an inclined field: write its motions at the nodes of the DRM "
                         "file (generate domain reduction method motion file from inclined wave field No " +
                             tag + " hdf5_file = \"" + file +
                             "\";), which the DRM load reads, computing the DRM forces from them at every step "
                             "(add load No ... type domain reduction method hdf5_file = \"" +
                             file + "\";)"
                       : "write an inclined field's motions at the nodes of the DRM file with generate "
                         "domain reduction method motion file from inclined wave field No " +
                             tag + " hdf5_file = \"" + file + "\"";
            const std::string cause = missingFieldCause(argument.tag, way, "before this statement");
            std::cerr << "Error: (" << statement << ") " << cause << "; nothing is written." << std::endl;
            note_wave_field_not_restored(argument.tag);
            return false;
        }
        found.push_back(field);
    }
    return true;
}

// Puts the wave fields into the pattern's slots in order (their directions
// were checked, one field a direction: argumentsAccepted); false after the
// pattern's message.
bool attach(DRM_load_from_wave_field& pattern, const std::vector<FieldArgument>& fields,
            const std::vector<WaveField*>& found)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (pattern.add_wave_field(fields[i].direction - 1, found[i]) < 0)
            return false;
    return true;
}

// The four load commands, of one statement: each refusal is its one line.
int add_load(int pattern_number, const std::vector<FieldArgument>& fields, int normal,
             double location, const std::string& file, double scale)
{
    const char* statement = "add load type domain reduction method from wave field";
    if (!argumentsAccepted(statement, fields, normal) || refused_before_loading_stage(statement, pattern_number))
        return -1;
    auto refuse = [&](const std::string& cause) {
        std::cerr << "Error: (" << statement << ") Load " << pattern_number << ": " << cause
                  << "; the load is not added." << std::endl;
        return -1;
    };
    if (!opens_as_HDF5(file))
        return refuse("the DRM file cannot be opened: " + hdf5FileRefusal(file) +
                      ": give the file of the model's DRM elements and nodes");
    const auto* stored = theDomain.getWaveFields();
    std::vector<WaveField*> found;
    for (const FieldArgument& field : fields) {
        const auto at = stored->find(field.tag);
        if (at == stored->end() || at->second == nullptr) {
            const std::string way =
                "an inclined field loads the model through the DRM file: write its motions at the file's nodes "
                "(generate domain reduction method motion file from inclined wave field No " +
                std::to_string(field.tag) + " hdf5_file = \"" + file + "\";), then apply them (add load No " +
                std::to_string(pattern_number) + " type domain reduction method hdf5_file = \"" + file + "\";)";
            refuse(missingFieldCause(field.tag, way, "before the load"));
            // After a restart, why: the file does not carry wave fields.
            note_wave_field_not_restored(field.tag);
            return -1;
        }
        found.push_back(at->second.get());
    }
    if (const std::string shared = sharedDirection(fields); !shared.empty())
        return refuse(shared);
    auto pattern = std::make_unique<DRM_load_from_wave_field>(pattern_number, normal - 1, location, file, scale);
    if (!attach(*pattern, fields, found))
        return -1;
    if (!theDomain.addLoadPattern(pattern.get()))
        return refuse("the model does not take it");
    pattern.release();  // the model owns it
    return 1;
}

// The six file commands.
// The wave fields' statements are read first, the file after them: a
// statement with neither names the wave field it lacks.
int generate_file(bool forces, const std::vector<FieldArgument>& fields, int normal, double location,
                  const std::string& file)
{
    const char* statement = forces ? "generate domain reduction method force file from wave field"
                                   : "generate domain reduction method motion file from wave field";
    if (!argumentsAccepted(statement, fields, normal))
        return -1;
    if (const std::string shared = sharedDirection(fields); !shared.empty()) {
        std::cerr << "Error: (" << statement << ") " << shared << "; nothing is written." << std::endl;
        return -1;
    }
    std::vector<WaveField*> found;
    bool replace = false;
    if (!lookUp(statement, forces, fields, file, found) || !check_hdf5_file_validity(file, statement, replace))
        return -1;
    // The datasets go into a copy of the file, which takes its place once it
    // reads whole.
    std::vector<std::string> written = {"Accelerations", "Displacements", "Time"};
    if (forces)
        written.push_back("DRM Forces");
    const FileRewrite::Changes changes{
        written, {}, {std::begin(motionDatasets), std::end(motionDatasets)}, drmFileDatasets};
    const auto failed = [&](const char* what) {
        std::cerr << "Error: (" << statement << ") the " << what << " of wave field" << (fields.size() > 1 ? "s" : "")
                  << " No " << tagList(fields) << " could not be written into the DRM file \"" << file
                  << "\" (the lines above say why)." << std::endl;
        return -1;
    };
    FileRewrite rewrite(file);
    {
        // A tool of this command only: it never joins the model. Its file
        // is closed when it goes.
        DRM_load_from_wave_field pattern(0, normal - 1, location, file, 1.0);
        if (!attach(pattern, fields, found))
            return -1;
        pattern.setDomain(&theDomain);
        // The layer's own refusals first: they cost little, where the read
        // of every other dataset before the work costs as much as the file.
        if (pattern.checkLayer() < 0)
            return failed("motions");
        if (const std::string why = rewrite.begin(true, &changes); !why.empty()) {
            std::cerr << "Error: (" << statement << ") the DRM file \"" << file << "\" " << why
                      << "; nothing is written." << std::endl;
            return -1;
        }
        if (replace)
            delete_motion_datasets(rewrite.path());
        if (pattern.initialize(true, rewrite.path()) < 0 || pattern.write_DRM_motion_HDF5_file() < 0)
            return failed("motions");
        if (forces && pattern.write_DRM_force_HDF5_file() < 0)
            return failed("forces");
    }
    if (const std::string why = rewrite.install(changes); !why.empty()) {
        std::cerr << "Error: (" << statement << ") " << why << "." << std::endl;
        return -1;
    }
    return 1;
}

}  // namespace

int add_load_DRM_from_wave_field(int pattern_number, int wave_field_tag, int wave_field_direction,
                                 int soil_surface_normal, double soil_surface_location, std::string hdf5_file)
{
    return add_load(pattern_number,
                    {{wave_field_tag, wave_field_direction}}, soil_surface_normal, soil_surface_location, hdf5_file,
                    1.0);
}

int add_load_DRM_from_wave_field2(int pattern_number, int wave_field1_tag, int wave_field1_direction,
                                  int wave_field2_tag, int wave_field2_direction, int soil_surface_normal,
                                  double soil_surface_location, std::string hdf5_file)
{
    return add_load(pattern_number,
                    {{wave_field1_tag, wave_field1_direction}, {wave_field2_tag, wave_field2_direction}},
                    soil_surface_normal, soil_surface_location, hdf5_file, 1.0);
}

int add_load_DRM_from_wave_field3(int pattern_number, int wave_field1_tag, int wave_field1_direction,
                                  int wave_field2_tag, int wave_field2_direction, int wave_field3_tag,
                                  int wave_field3_direction, int soil_surface_normal, double soil_surface_location,
                                  std::string hdf5_file)
{
    return add_load(pattern_number,
                    {{wave_field1_tag, wave_field1_direction},
                     {wave_field2_tag, wave_field2_direction},
                     {wave_field3_tag, wave_field3_direction}},
                    soil_surface_normal, soil_surface_location, hdf5_file, 1.0);
}

int add_load_DRM_from_wave_field3_scale(int pattern_number, int wave_field1_tag, int wave_field1_direction,
                                        int wave_field2_tag, int wave_field2_direction, int wave_field3_tag,
                                        int wave_field3_direction, int soil_surface_normal,
                                        double soil_surface_location, std::string hdf5_file, double scale_factor)
{
    return add_load(pattern_number,
                    {{wave_field1_tag, wave_field1_direction},
                     {wave_field2_tag, wave_field2_direction},
                     {wave_field3_tag, wave_field3_direction}},
                    soil_surface_normal, soil_surface_location, hdf5_file, scale_factor);
}

int generate_DRM_motion_file_from_wave_field(int wave_field_tag, int wave_field_direction, int soil_surface_normal,
                                             double soil_surface_location, std::string hdf5_file)
{
    return generate_file(false, {{wave_field_tag, wave_field_direction}},
                         soil_surface_normal, soil_surface_location, hdf5_file);
}

int generate_DRM_motion_file_from_wave_field2(int wave_field1_tag, int wave_field1_direction, int wave_field2_tag,
                                              int wave_field2_direction, int soil_surface_normal,
                                              double soil_surface_location, std::string hdf5_file)
{
    return generate_file(false, {{wave_field1_tag, wave_field1_direction}, {wave_field2_tag, wave_field2_direction}},
                         soil_surface_normal, soil_surface_location, hdf5_file);
}

int generate_DRM_motion_file_from_wave_field3(int wave_field1_tag, int wave_field1_direction, int wave_field2_tag,
                                              int wave_field2_direction, int wave_field3_tag,
                                              int wave_field3_direction, int soil_surface_normal,
                                              double soil_surface_location, std::string hdf5_file)
{
    return generate_file(false,
                         {{wave_field1_tag, wave_field1_direction},
                          {wave_field2_tag, wave_field2_direction},
                          {wave_field3_tag, wave_field3_direction}},
                         soil_surface_normal, soil_surface_location, hdf5_file);
}

int generate_DRM_force_file_from_wave_field(int wave_field_tag, int wave_field_direction, int soil_surface_normal,
                                            double soil_surface_location, std::string hdf5_file)
{
    return generate_file(true, {{wave_field_tag, wave_field_direction}},
                         soil_surface_normal, soil_surface_location, hdf5_file);
}

int generate_DRM_force_file_from_wave_field2(int wave_field1_tag, int wave_field1_direction, int wave_field2_tag,
                                             int wave_field2_direction, int soil_surface_normal,
                                             double soil_surface_location, std::string hdf5_file)
{
    return generate_file(true, {{wave_field1_tag, wave_field1_direction}, {wave_field2_tag, wave_field2_direction}},
                         soil_surface_normal, soil_surface_location, hdf5_file);
}

int generate_DRM_force_file_from_wave_field3(int wave_field1_tag, int wave_field1_direction, int wave_field2_tag,
                                             int wave_field2_direction, int wave_field3_tag,
                                             int wave_field3_direction, int soil_surface_normal,
                                             double soil_surface_location, std::string hdf5_file)
{
    return generate_file(true,
                         {{wave_field1_tag, wave_field1_direction},
                          {wave_field2_tag, wave_field2_direction},
                          {wave_field3_tag, wave_field3_direction}},
                         soil_surface_normal, soil_surface_location, hdf5_file);
}

bool check_hdf5_file_validity(const std::string& hdf5_file, const char* statement, bool& replace)
{
    replace = false;
    if (!opens_as_HDF5(hdf5_file)) {
        std::cerr << "Error: (" << statement << ") the DRM file cannot be opened: " << hdf5FileRefusal(hdf5_file)
                  << ": give the file of the model's DRM elements and nodes, which the statement writes its datasets "
                     "into; nothing is written."
                  << std::endl;
        return false;
    }
    // The file is read as a DRM load will read it before anything is
    // written into it: a damaged file that took the motions would not read.
    {
        std::string name;
        if (const std::string why = hdf5_storage::firstUnreadableIn(hdf5_file, name, drmFileDatasets); !why.empty()) {
            std::cerr << "Error: (" << statement << ") " << name << " of the DRM file " << hdf5_file << " " << why
                      << "; nothing is written." << std::endl;
            return false;
        }
        // A layer that lists an element or a node twice is refused by the
        // DRM loads that would read what is written into it.
        QuietHDF5 quiet;
        HDF5Handle file(openHdf5File(hdf5_file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        for (const char* dataset : {"Elements", "DRM Nodes"}) {
            const std::string repeated = file.valid() ? drmRepeatedTagIn(file, dataset) : std::string();
            if (repeated.empty())
                continue;
            std::cerr << "Error: (" << statement << ") \"" << dataset << "\" of \"" << hdf5_file << "\" " << repeated
                      << (dataset[0] == 'E' ? ": each DRM element is listed once (listed twice, its forces would be "
                                              "added twice: a DRM load refuses the file)"
                                            : ": each DRM node is listed once, with its own rows of the motions or "
                                              "forces (a DRM load refuses the file)")
                      << "; nothing is written." << std::endl;
            return false;
        }
    }
    if (std::none_of(std::begin(motionDatasets), std::end(motionDatasets),
                     [&](const char* name) { return check_dataset_exist(hdf5_file, name); }))
        return true;
    for (;;) {
        std::cout << " \n Dataset Accelerations or Displacements or Time or Forces already exist in " << hdf5_file
                  << "\n"
                  << " Do you want to delete the datasets and generate new motions? \n"
                  << " Please enter your choice (yes/no): " << std::flush;
        std::string answer;
        const AnswerRead read = read_answer(answer);
        std::transform(answer.begin(), answer.end(), answer.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (read == AnswerRead::line && (answer == "yes" || answer == "y")) {
            replace = true;
            return true;
        }
        if (read != AnswerRead::line || answer == "no" || answer == "n") {
            // The language's own lines (without the command function's
            // name), then the statement's.
            std::cerr << " \n User Input ERROR!!! Accelerations or Displacements or Time or Forces already exist!\n"
                      << " HDF5 File: " << hdf5_file
                      << " already has dataset Accelerations or Displacements or Time or Forces!\n"
                      << " Please delete the dataset Accelerations or Displacements or Time or Forces and rerun the "
                         "generation!\n";
            std::cerr << "Error: (" << statement << ") the DRM file \"" << hdf5_file
                      << "\" holds Accelerations, Displacements, Time or DRM Forces already, and they are kept ("
                      << (read == AnswerRead::line ? "the answer was no" : unanswered_question_note(read))
                      << "): nothing is written. Answer yes to write them anew"
                      << (read == AnswerRead::line ? "" : " (a line \"yes\" on standard input)")
                      << ", or give a copy of the file without them." << std::endl;
            return false;
        }
        std::cout << "\n Invalid option, please try again (yes/no) " << std::endl;
    }
}

const std::vector<std::string>& drm_file_datasets() { return drmFileDatasets; }

void delete_motion_datasets(const std::string& hdf5_file)
{
    for (const char* name : motionDatasets)
        delete_dataset(hdf5_file, name);
}

int delete_dataset(std::string hdf5_file, std::string dataset)
{
    QuietHDF5 quiet;
    HDF5Handle access(guardedFileAccess(), H5Pclose);
    HDF5Handle file(openHdf5File(hdf5_file.c_str(), H5F_ACC_RDWR, access), H5Fclose);
    if (file.valid())
        H5Ldelete(file, dataset.c_str(), H5P_DEFAULT);
    return 1;
}
