#include <algorithm>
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
#include "stochastic/StochasticArmstrongFrederickUniaxialMaterial.h"
#include "stochastic/StochasticElasticUniaxialMaterial.h"

namespace {

// Entries 0 to n - 1 of each list (fewer when a list is shorter), each
// followed by a blank, one line per list.
void writeLines(std::ofstream& out, const std::vector<std::vector<double>>& lists, std::size_t n) {
    for (const auto& list : lists) {
        for (std::size_t k = 0; k < n && k < list.size(); ++k) out << list[k] << " ";
        out << std::endl;
    }
}

// Every coefficient of every line acts, or the test is refused before it
// runs: the Armstrong-Frederick material reads its first O coefficients (a
// line of fewer has the others 0, given here as such), the elastic material
// on a random field's multidimensional basis only the mean; the elastic
// material on its variable's own basis reads them all. False after a message
// naming the first line that gives more than its material reads.
bool takesEveryCoefficient(const char* command, UniaxialMaterial& material, int tag,
                           std::vector<std::vector<double>>& increments) {
    std::size_t most = 0;
    std::string reads;
    if (auto* af = dynamic_cast<StochasticArmstrongFrederickUniaxialMaterial*>(&material)) {
        most = static_cast<std::size_t>(std::max(af->strainTermsTaken(), 0));
        reads = "a stochastic_uniaxial_Armstrong_Frederick material of polynomial_chaos_terms_incremental_strain = " +
                std::to_string(most) + ", reads that many and would drop the others: declare it with as many strain "
                "terms as the lines give";
        for (auto& increment : increments)
            if (increment.size() < most) increment.resize(most, 0.0);
    } else if (auto* elastic = dynamic_cast<StochasticElasticUniaxialMaterial*>(&material);
               elastic != nullptr && elastic->onMultidimensionalBasis()) {
        most = 1;
        reads = "a stochastic_uniaxial_elastic material whose modulus is expanded in the multidimensional basis of a "
                "random field (whose products it does not hold), reads the mean alone: give each increment as its "
                "mean, one number a line";
    } else {
        return true;
    }
    for (std::size_t k = 0; k < increments.size(); ++k)
        if (increments[k].size() > most) {
            std::cerr << "Error: (" << command << ") data line " << k + 1 << " of the strain series gives "
                      << increments[k].size() << " polynomial-chaos coefficients, but material " << tag << ", "
                      << reads << "; nothing is run" << std::endl;
            return false;
        }
    return true;
}

}  // namespace

int simulate_stochastic_constitutive_testing_material(int material_number, std::string inc_strain_series_file) {
    const char* command = "simulate stochastic constitutive testing";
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
    if (!takesEveryCoefficient(command, *material, material_number, increments))
        return -1;
    tell_before_material_point_test();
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
        // Each increment is a step of its own: the next goes on from it.
        material->commitState();
    }
    const std::size_t n = stresses.empty() ? 0 : stresses.front().size();
    writeLines(stressFile, stresses, n);
    writeLines(stiffFile, tangents, n);
    return result;
}
