#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/constitutive_testing.h"
#include "commands/material_point_materials.h"
#include "commands/run_checks.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "materials/uniaxial/UniaxialMaterial.h"
#include "stochastic/NumberLines.h"

namespace {

// Entries 0 to n - 1 of each list (fewer when a list is shorter), each
// followed by a blank, one line per list.
void writeLines(std::ofstream& out, const std::vector<std::vector<double>>& lists, std::size_t n) {
    for (const auto& list : lists) {
        for (std::size_t k = 0; k < n && k < list.size(); ++k) out << list[k] << " ";
        out << std::endl;
    }
}

}  // namespace

int simulate_stochastic_constitutive_testing_material(int material_number, std::string inc_strain_series_file) {
    const char* command = "simulate_stochastic_constitutive_testing_material";
    UniaxialMaterial* material = theDomain.getUniaxialMaterial(material_number);
    if (material == nullptr) {
        std::cerr << "Error: (" << command << ") there is no uniaxial material number " << material_number
                  << "; nothing is run" << std::endl;
        return -1;
    }
    std::vector<std::vector<double>> increments;
    std::string problem;
    if (!readNumberLines(inc_strain_series_file, increments, false, &problem)) {
        if (problem.empty())
            std::cerr << "Error: (" << command << ") cannot open the strain series file \"" << inc_strain_series_file
                      << "\"; nothing is run" << std::endl;
        else
            std::cerr << "Error: (" << command << ") " << problem << "; nothing is run" << std::endl;
        return -1;
    }
    refused_before_material_point_test(command, nullptr);
    {
        std::ostringstream state;
        state << "stress coefficients (";
        const std::vector<double> stress = material->getStress(1);
        for (std::size_t k = 0; k < stress.size(); ++k) state << (k == 0 ? "" : ", ") << stress[k];
        state << ") Pa";
        warn_of_material_point_start(command, material, material_number, state.str(), "its increments are added to it");
    }
    std::ofstream stressFile("probabilistic_stress_output.txt", std::ios::trunc);
    std::ofstream stiffFile("probabilistic_stiff_output.txt", std::ios::trunc);
    std::vector<std::vector<double>> stresses, tangents;
    int result = 0;
    for (const auto& increment : increments) {
        if (material->setTrialStrainIncr(increment) < 0) {
            std::cerr << "Error: (" << command << ") material " << material_number << " refused increment "
                      << stresses.size() + 1 << "; the increments before it are written" << std::endl;
            result = -1;
            break;
        }
        stresses.push_back(material->getStress(1));
        tangents.push_back(material->getTangent(1));
    }
    const std::size_t n = stresses.empty() ? 0 : stresses.front().size();
    writeLines(stressFile, stresses, n);
    writeLines(stiffFile, tangents, n);
    return result;
}
