/*
 * Builds the script of a block resting on four contacts, runs it and sums the contacts' energies
 * from its results. underGravity writes the model and its first stage; pushByDisplacement appends
 * a second stage to that text, generates the motion files it reads and hands everything to
 * runVesk. Both take their solution statements from newtonAnalysis. The tags written in
 * underGravity are relied on by pushedNodes and contactEnergy, so they have to change together.
 */
#include "BlockOnPlane.h"

#include <sstream>

namespace block_on_plane {

std::string newtonAnalysis(double tolerance) {
    std::ostringstream s;
    s << "define convergence test Absolute_Norm_Unbalanced_Force tolerance = " << tolerance
      << " maximum_iterations = 30;\n"
         "define algorithm Newton;\n"
         "define solver UMFPack;\n";
    return s.str();
}

// The text returned has no closing bye, so that a caller can append further stages to it.
std::string underGravity(const std::string& contact, double tolerance, const Block& block) {
    std::ostringstream s;
    s << "model name \"block\";\n"
         "new loading stage \"gravity\";\n";
    const double top[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (int a = 0; a < 4; ++a) {
        s << "add node # " << a + 1 << " at (" << top[a][0] << "*m, " << top[a][1] << "*m, 1*m) with " << block.dofs
          << " dofs;\n";
        s << "add node # " << a + 5 << " at (" << top[a][0] << "*m, " << top[a][1] << "*m, 0*m) with " << block.dofs
          << " dofs;\n";
        // Base node a + 15 has the coordinates of bottom node a + 5, so each contact starts with
        // no gap between its two nodes.
        s << "add node # " << a + 15 << " at (" << top[a][0] << "*m, " << top[a][1] << "*m, 0*m) with 3 dofs;\n";
        s << "fix node # " << a + 15 << " dofs ux uy uz;\n";
    }
    s << "add material # 1 type linear_elastic_isotropic_3d mass_density = " << rho
      << "*kg/m^3 elastic_modulus = " << block.modulus << " poisson_ratio = 0;\n"
      << "add element # 1 type " << block.element << ";\n"
      << block.fixes;
    for (int a = 0; a < 4; ++a) {
        // Each contact fills in a fresh copy, since the replacements consume the placeholders.
        // Only the first # is replaced, so the block node's must come before any other # in the
        // text; a text without @ or # makes replace throw std::out_of_range. For a = 0, "(@, #)"
        // becomes "(15, 5)".
        std::string statement = contact;
        statement.replace(statement.find('@'), 1, std::to_string(a + 15));
        statement.replace(statement.find('#'), 1, std::to_string(a + 5));
        s << "add element # " << a + 2 << " type " << statement << " contact_plane_vector = " << block.normal << ";\n";
    }
    s << "add acceleration field # 1 ax = 0*m/s^2 ay = 0*m/s^2 az = -" << g << "*m/s^2;\n"
         "add load # 1 to element # 1 type self_weight use acceleration field # 1;\n"
      << newtonAnalysis(tolerance)
      << "define load factor increment 1;\n"
         "simulate 1 steps using static algorithm;\n";
    return s.str();
}

std::vector<int> pushedNodes(Pushed pushed) {
    const int first = pushed == Pushed::Top ? 1 : 5;
    return {first, first + 1, first + 2, first + 3};
}

VeskRun pushByDisplacement(const std::string& name, const std::string& contact, int steps, double step,
                           int outputEvery, Pushed pushed, double tolerance, const Block& block) {
    const int first = pushedNodes(pushed).front();
    std::ostringstream s;
    s << underGravity(contact, tolerance, block) << "new loading stage \"push\";\n";
    for (int a = 0; a < 4; ++a)
        s << "add imposed motion # " << 11 + a << " to node # " << first + a
          << " dof ux time_step = 1*s displacement_scale_unit = 1*m displacement_file = \"push.txt\" "
             "velocity_scale_unit = 1*m/s velocity_file = \"zero.txt\" acceleration_scale_unit = 1*m/s^2 "
             "acceleration_file = \"zero.txt\";\n";
    s << "output support reactions;\n"
      << "output every " << outputEvery << " steps;\n"
      << newtonAnalysis(tolerance) << "define load factor increment 1;\n"
      << "simulate " << steps << " steps using static algorithm;\nbye;\n";
    std::ostringstream push, zero;
    // One value more than there are steps, because the series starts with the unmoved position at
    // time 0: 3 steps of 0.001 give 0, 0.001, 0.002 and 0.003.
    for (int i = 0; i <= steps; ++i) {
        push << i * step << "\n";
        zero << "0\n";
    }
    return runVesk(name, s.str(), {{"push.txt", push.str()}, {"zero.txt", zero.str()}});
}

double contactEnergy(const StageResults& r, int row, int column) {
    const auto index = r.file.ints("Energy/Index_to_Energy_Element");
    const auto energy = r.file.floats("Energy/Energy_Element");
    const size_t columns = r.file.shape("Energy/Energy_Element").at(1);
    double sum = 0.0;
    // The index gives the row where an element's energies start, and the table is stored flat, row
    // after row. With a start of 10, row 1, column 2 and 4 columns, the entry read is (10 + 1) * 4
    // + 2 = 46.
    for (int tag = 2; tag <= 5; ++tag)
        sum += energy.at((static_cast<size_t>(index.at(tag)) + static_cast<size_t>(row)) * columns +
                         static_cast<size_t>(column));
    return sum;
}

}  // namespace block_on_plane
